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
         message = "--genotype: '' is not one of carrier, dominant, recessive, additive"),
    list(args = list(genotype = NA, probg = 0.3),
         message = "--genotype: 'NA' is not one of carrier, dominant, recessive, additive"),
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
