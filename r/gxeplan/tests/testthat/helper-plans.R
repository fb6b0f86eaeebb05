# The plans of designs.txt and errors.txt, written as the planning tool's options, turned
# into calls of the R functions, and the tool's answers recorded by tools/r-package.

plan_lines <- function(file) {
  lines <- readLines(test_path(file))
  lines[nzchar(lines) & !startsWith(lines, "#")]
}

# One value of an option as R gives it: NA, NaN and the infinities as R's, a range
# FROM:TO:STEP as seq() gives it (used only for a grid too large to be refused).
option_number <- function(item) {
  switch(item, "NA" = NA_real_, "nan" = NaN, "inf" = Inf, "-inf" = -Inf,
         if (grepl(":", item, fixed = TRUE)) {
           p <- as.numeric(strsplit(item, ":", fixed = TRUE)[[1]])
           seq(p[1], p[2], by = p[3])
         } else {
           as.numeric(item)
         })
}

option_value <- function(name, text) {
  items <- strsplit(text, ",", fixed = TRUE)[[1]]
  if (name %in% c("genotype", "exposure", "test", "tail", "approximation", "true_genotype",
                  "outcome", "screen", "ge_independence")) {
    return(items)
  }
  # A seed may exceed what a double holds exactly: given as the tool's text.
  if (name == "seed") return(text)
  if (length(items) == 0L) return(numeric(0))
  unlist(lapply(items, option_number))
}

# The function and arguments of the line's plan; its solve's pair chooses the function.
plan_call <- function(line) {
  words <- scan(text = line, what = "", quiet = TRUE)
  args <- list()
  i <- 1L
  while (i <= length(words)) {
    option <- sub("^--", "", words[i])
    if (option %in% c("two-sided", "allow-inflated", "simulate-size")) {
      args[[gsub("-", "_", option, fixed = TRUE)]] <- TRUE
      i <- i + 1L
      next
    }
    name <- gsub("-", "_", option, fixed = TRUE)
    args[[name]] <- option_value(name, words[i + 1L])
    i <- i + 2L
  }
  given <- function(role) any(role %in% names(args))
  size <- c("ncases", "nsubjects")
  effect <- c("ror", "beta_ge")
  f <- if (given(size) && given(effect)) {
    gxe_power
  } else if (given("power") && given(effect)) {
    gxe_sample_size
  } else {
    gxe_detectable_ror
  }
  list(f = f, args = args)
}

# The call's result and the notes it gave as warnings.
run_plan <- function(plan) {
  notes <- character(0)
  result <- withCallingHandlers(do.call(plan$f, plan$args), gxeplan_warning = function(w) {
    notes <<- c(notes, conditionMessage(w))
    invokeRestart("muffleWarning")
  })
  list(result = result, notes = notes)
}

expected_path <- function(name) test_path("expected", name)

have_expected <- function() dir.exists(test_path("expected"))

# The tool's CSV, its reals as hexadecimal doubles, each cell as text.
expected_table <- function(n) {
  utils::read.csv(expected_path(sprintf("design-%d.csv", n)), colClasses = "character",
                  na.strings = character(0), check.names = FALSE)
}

# The tool's cells as R holds the column's type: an empty cell is NA.
as_column <- function(cells, like) {
  absent <- cells == ""
  out <- if (is.integer(like)) {
    as.integer(replace(cells, absent, "0"))
  } else if (is.double(like)) {
    as.numeric(replace(cells, absent, "0"))
  } else if (is.logical(like)) {
    replace(cells, absent, "no") == "yes"
  } else {
    cells
  }
  out[absent] <- NA
  out
}
