# What the three solves of the planning tool gxeplan-table share as R functions (the
# functions themselves, R/solves.R, are written from the planner's tables of parameters by
# tools/r-package): each argument is a vector of the values of one parameter, every
# combination of them is a row (the first parameter varying slowest, in the tool's order),
# and the engine's figures come back in a data frame with the tool's columns.

# An error of the package: the planning tool's message, or why an argument cannot be read.
gxeplan_error <- function(message, call) {
  structure(class = c("gxeplan_error", "error", "condition"),
            list(message = message, call = call))
}

# The arguments given, each as the engine reads it: numbers as doubles, names as
# character vectors; NULL is an option not given.
given_parameters <- function(env, pair) {
  call <- sys.call(-1)
  given <- list()
  for (name in c(design_parameters, pair)) {
    value <- get(name, envir = env)
    if (is.null(value)) next
    given[[name]] <- if (name %in% named_parameters) {
      names_of(value, name, call)
    } else {
      numbers_of(value, name, call)
    }
  }
  given
}

# The type of an argument as its message names it, shown as the tool shows a value: a
# class is any text (control characters escaped, cut to a line).
type_of <- function(value) .gxe_shown(class(value)[1])

# NA alone is a logical vector in R; the engine refuses it as a value, with its message.
# A vector past the row limit goes to the engine as it is, which refuses it unread: as
# doubles, 10^8 integers would take 800 MB only to be refused.
numbers_of <- function(value, name, call) {
  if (is.logical(value) && all(is.na(value))) value <- as.double(value)
  if (!is.numeric(value) || !(is.double(value) || is.integer(value))) {
    stop(gxeplan_error(paste0(name, " must be a numeric vector, not ", type_of(value)), call))
  }
  if (length(value) > .gxe_max_rows()) value else as.double(value)
}

names_of <- function(value, name, call) {
  if (is.factor(value)) value <- as.character(value)
  if (is.logical(value) && all(is.na(value))) value <- as.character(value)
  if (!is.character(value)) {
    stop(gxeplan_error(paste0(name, " must be a character vector, not ", type_of(value)), call))
  }
  # More names than rows: refused before they are read (the tool reads every name it is
  # given before it counts the rows), in the tool's words for a grid past the limit.
  if (length(value) > .gxe_max_rows()) {
    stop(gxeplan_error(sprintf("the grid has more than %.0f rows; give fewer values",
                               .gxe_max_rows()), call))
  }
  # A comma would split one name into two.
  if (any(grepl(",", value, fixed = TRUE, useBytes = TRUE))) {
    stop(gxeplan_error(paste0(name, ": give one name per element, without commas"), call))
  }
  value
}

flag_of <- function(value, name, call) {
  if (!is.logical(value) || length(value) != 1L || is.na(value)) {
    stop(gxeplan_error(paste0(name, " must be TRUE or FALSE"), call))
  }
  value
}

# settings: the settings' arguments by name (R/solves.R lists them): a flag TRUE or FALSE,
# another NULL or numbers (a seed also a string, for seeds beyond 2^53). solve: the
# function's solve ("power", "sample_size", "detectable_ror"), whose pair must be given.
solve_plan <- function(given, settings, solve, call) {
  for (name in names(settings)) {
    value <- settings[[name]]
    if (name %in% flag_settings) {
      settings[[name]] <- flag_of(value, name, call)
    } else if (!is.null(value) && !(name == "seed" && is.character(value))) {
      settings[[name]] <- numbers_of(value, name, call)
    }
  }
  flags <- list(two_sided = settings$two_sided, allow_inflated = settings$allow_inflated)
  solved <- .gxe_plan(given, settings, solve)
  if (!is.null(solved$error)) stop(gxeplan_error(solved$error, call))
  for (note in solved$notes) {
    warning(structure(class = c("gxeplan_warning", "warning", "condition"),
                      list(message = note, call = call)))
  }
  structure(solved$columns, class = c("gxe_plan", "data.frame"),
            row.names = .set_row_names(as.integer(solved$rows)),
            gxeplan = list(given = given, flags = flags, solve = solved$solve))
}
