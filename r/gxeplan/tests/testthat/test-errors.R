# Every plan of errors.txt stops with the planning tool's message word for word, as an
# error of class gxeplan_error; arguments R cannot read stop the same way, and no input
# takes the session down.

test_that("every refused plan stops with the planning tool's message", {
  skip_if_not(have_expected(), "no answers recorded by tools/r-package")
  lines <- plan_lines("errors.txt")
  for (n in seq_along(lines)) {
    plan <- plan_call(lines[n])
    message <- readLines(expected_path(sprintf("error-%d.txt", n)))
    error <- tryCatch(do.call(plan$f, plan$args), error = identity)
    expect_s3_class(error, "gxeplan_error")
    expect_identical(conditionMessage(error), message, info = lines[n])
  }
})

design <- list(ror = 2, or_e = 1.5, or_g = 1.2, c = 1, probg = 0.3, k = 2)
power_of <- function(...) do.call(gxe_power, utils::modifyList(c(list(ncases = 500), design),
                                                               list(...)))

test_that("arguments of the wrong type stop with the argument's R name", {
  cases <- list(
    list(args = list(or_e = "1.5"), message = "or_e must be a numeric vector, not character"),
    list(args = list(ncases = list(500)), message = "ncases must be a numeric vector, not list"),
    list(args = list(c = TRUE), message = "c must be a numeric vector, not logical"),
    list(args = list(test = 1), message = "test must be a character vector, not numeric"),
    list(args = list(tail = "upper,lower"),
         message = "tail: give one name per element, without commas"),
    list(args = list(two_sided = NA), message = "two_sided must be TRUE or FALSE"),
    list(args = list(two_sided = c(TRUE, FALSE)), message = "two_sided must be TRUE or FALSE"),
    list(args = list(simulate = "10"), message = "simulate must be a numeric vector, not character"),
    list(args = list(simulate = 10, seed = list(1)),
         message = "seed must be a numeric vector, not list")
  )
  for (case in cases) {
    expect_error(do.call(power_of, case$args), case$message, fixed = TRUE,
                 class = "gxeplan_error")
  }
})

test_that("NA, NaN, infinities, empty, negative and huge values stop with the tool's words", {
  cases <- list(
    list(args = list(or_e = NA), message = "--or-e: 'NA' is not a number"),
    list(args = list(or_e = NA_integer_), message = "--or-e: 'NA' is not a number"),
    list(args = list(or_e = c(1.5, NA)), message = "--or-e: 'NA' is not a number"),
    list(args = list(or_e = -NaN), message = "--or-e: 'nan' is not a number"),
    list(args = list(ror = -Inf), message = "--ror: '-inf' is not a number"),
    list(args = list(ror = numeric(0)), message = "--ror: an empty value"),
    list(args = list(genotype = character(0), maf = 0.3, probg = NULL),
         message = "--genotype: '' is not one of carrier, dominant, recessive, additive, codominant"),
    list(args = list(genotype = NA, probg = 0.3),
         message = "--genotype: 'NA' is not one of carrier, dominant, recessive, additive, codominant"),
    list(args = list(ncases = -.Machine$double.xmax), message = paste(
      "--ncases: -1.7976931348623157e+308 is not a valid value",
      "(ncases a whole number from 2 to 2147483647)")),
    list(args = list(probg = 5e-324, k = .Machine$integer.max), message = paste(
      "--k: 2147483647 is not a valid value (k a whole number from 2 to 100)")),
    list(args = list(simulate = Inf), message = "--simulate: 'inf' is not a number"),
    list(args = list(simulate = 10, seed = -0.5),
         message = "--seed: '-0.5' is not a whole number from 0 to 18446744073709551615"),
    list(args = list(simulate = 10, seed = 2^64),
         message = paste("--seed: '18446744073709551616' is not a whole number from 0 to",
                         "18446744073709551615"))
  )
  for (case in cases) {
    expect_error(do.call(power_of, case$args), case$message, fixed = TRUE,
                 class = "gxeplan_error")
  }
})

test_that("a parameter left out is the tool's option left out", {
  expect_error(power_of(c = NULL), "--c is required", fixed = TRUE, class = "gxeplan_error")
  # The solve's own pair has no default: R says so.
  expect_error(gxe_power(ror = 2, or_e = 1.5, or_g = 1.2, c = 1, probg = 0.3, k = 2),
               "ncases")
})

test_that("a refused plan names the call that gave it", {
  error <- tryCatch(gxe_power(ncases = 500, ror = 2, or_e = 0, or_g = 1.2, c = 1, probg = 0.3,
                             k = 2), error = identity)
  expect_identical(error$call[[1]], as.name("gxe_power"))
})

test_that("an interrupt stops a long simulation and the session goes on", {
  skip_on_os("windows")
  # SIGINT, through R's own handler as from a terminal, at the plan's third look at the
  # stop check: after the first chunk of the first row's studies. The plan is twenty rows
  # of 200,000 studies, ten seconds if the interrupt were lost. Not a signal sent through
  # system(): R ignores SIGINT while system() waits for its shell, and a kill racing its
  # return is discarded by the kernel.
  gxeplan:::.gxe_interrupt_at(3L)
  result <- tryCatch(power_of(ror = seq(1.5, 2.45, by = 0.05), simulate = 200000),
                     interrupt = function(condition) "interrupted")
  expect_identical(result, "interrupted")
  # The next plan runs whole: the interrupt seen is forgotten with its plan.
  rows <- tryCatch(nrow(power_of(ror = c(1.5, 2), simulate = 2000)),
                   interrupt = function(condition) "interrupted")
  expect_identical(rows, 2L)
})

test_that("a class shown in a message is escaped and cut as the tool shows a value", {
  cases <- list(
    list(class = "a\nb\033[31mRED", shown = "a\\nb\\x1b[31mRED"),
    list(class = strrep("x", 60), shown = paste0(strrep("x", 40), "..."))
  )
  for (case in cases) {
    value <- structure(list(), class = case$class)
    expect_error(power_of(or_e = value), paste("or_e must be a numeric vector, not", case$shown),
                 fixed = TRUE, class = "gxeplan_error")
    expect_error(power_of(test = value), paste("test must be a character vector, not", case$shown),
                 fixed = TRUE, class = "gxeplan_error")
  }
})

test_that("a string of bytes is refused by the tool, not by R's translation", {
  name <- "wa\xffld"
  Encoding(name) <- "bytes"
  error <- tryCatch(power_of(test = name), error = identity)
  expect_s3_class(error, "gxeplan_error")
  expect_match(conditionMessage(error), "^--test: '", useBytes = TRUE)
})

# A vector past the row limit is refused as the tool refuses the same list: it counts the
# values first, so an earlier fault, or an item that is no number among the first limit + 1,
# comes first. 1:1e8 is a compact sequence, which costs no memory until it is expanded.
test_that("a vector past the row limit is refused with the tool's message, unread", {
  limit <- 1e7
  cases <- list(
    list(args = list(ncases = 1:1e8), message = "--ncases: more than 10000000 values"),
    list(args = list(ncases = c(seq_len(limit + 1), NA)),
         message = "--ncases: more than 10000000 values"),
    list(args = list(or_e = c(seq_len(limit), NaN)), message = "--or-e: 'nan' is not a number"),
    list(args = list(ncases = 1:1e8, k = NA), message = "--k: 'NA' is not a number"),
    list(args = list(ncases = 1:1e8, c = NULL), message = "--c is required"),
    list(args = list(ncases = 1:1e8, probg = 2), message = "--ncases: more than 10000000 values"),
    list(args = list(simulate = 1:1e8), message = "--simulate: more than 10000000 values"),
    list(args = list(test = rep("wald", limit + 1)),
         message = "the grid has more than 10000000 rows; give fewer values")
  )
  for (case in cases) {
    expect_error(do.call(power_of, case$args), case$message, fixed = TRUE,
                 class = "gxeplan_error")
  }
  # A seed is one value, and the message shows the start of a list given.
  seed_message <- function(seed) {
    tryCatch(power_of(simulate = 10, seed = seed), gxeplan_error = conditionMessage)
  }
  expect_match(seed_message(1:999), "^--seed: '1,2,3,")
  expect_identical(seed_message(1:1e8), seed_message(1:999))
  # Counted before any value is written out: the process's peak memory hardly moves, where
  # the sequence as text took 1.7 GB. Linux resets the peak on writing 5 to clear_refs.
  skip_if_not(file.exists("/proc/self/clear_refs"), "no peak memory to reset")
  peak <- function() {
    line <- grep("^VmHWM:", readLines("/proc/self/status"), value = TRUE)
    as.numeric(gsub("[^0-9]", "", line)) * 1024
  }
  writeLines("5", "/proc/self/clear_refs")
  before <- peak()
  expect_error(power_of(ncases = 1:1e8), class = "gxeplan_error")
  expect_lt(peak() - before, 100 * 2^20)
})

test_that("a function without its solve's pair names the pair for the outcome given", {
  trait <- list(outcome = "quantitative", genotype = "additive", maf = 0.3,
                exposure = "binary", exposure_prev = 0.4)
  expect_error(do.call(gxe_power, c(trait, list(nsubjects = 1000))),
               "the power needs --nsubjects and --beta-ge", fixed = TRUE,
               class = "gxeplan_error")
  expect_error(do.call(gxe_detectable_ror, trait),
               "the detectable beta-ge needs --nsubjects and --power", fixed = TRUE,
               class = "gxeplan_error")
  expect_error(gxe_power(ror = 2, or_e = 1.5, or_g = 1.2, c = 1, probg = 0.3, k = 2),
               "the power needs --ncases and --ror", fixed = TRUE, class = "gxeplan_error")
})
