# Every plan of designs.txt, solved by the R functions, against the CSV of gxeplan-table:
# the same columns in the same order, the same rows, and every cell the same, the reals
# bit for bit (identical() on doubles read exactly from hexadecimal).

test_that("every plan gives the planning tool's table cell for cell", {
  skip_if_not(have_expected(), "no answers recorded by tools/r-package")
  lines <- plan_lines("designs.txt")
  rows <- 0L
  for (n in seq_along(lines)) {
    solved <- run_plan(plan_call(lines[n]))
    result <- solved$result
    expected <- expected_table(n)
    expect_s3_class(result, "data.frame")
    expect_identical(names(result), names(expected), info = lines[n])
    expect_identical(nrow(result), nrow(expected), info = lines[n])
    for (name in names(expected)) {
      expect_identical(result[[name]], as_column(expected[[name]], result[[name]]),
                       info = paste(lines[n], "column", name))
    }
    expect_identical(solved$notes, readLines(expected_path(sprintf("design-%d.notes", n))),
                     info = lines[n])
    rows <- rows + nrow(result)
  }
  # A few thousand rows over every solve, design, test, tail and the simulation.
  expect_gt(rows, 5000L)
})

test_that("columns take R's types: counts integer, figures double, yes/no logical", {
  result <- gxe_sample_size(power = 0.8, ror = c(1, 2), or_e = 1.5, or_g = 1.2, c = 1,
                            probg = 0.3, k = 2, simulate = 10)
  expect_type(result$k, "integer")
  expect_type(result$ncases, "integer")
  expect_type(result$ncontrols, "integer")
  expect_type(result$power, "double")
  expect_type(result$sim_power, "double")
  expect_type(result$sparse, "logical")
  expect_type(result$status, "character")
  # ROR 1 cannot reach any power: its results are absent, as the CSV's empty cells.
  expect_identical(result$status, c("unreachable", "ok"))
  expect_identical(is.na(result$ncases), c(TRUE, FALSE))
  expect_identical(is.na(result$sim_power), c(TRUE, FALSE))
  # Given cases have c * ncases controls, rarely whole: a double.
  expect_type(gxe_power(ncases = 3, ror = 2, or_e = 1.5, or_g = 1.2, c = 0.5, probg = 0.3,
                        k = 2)$ncontrols, "double")
})

test_that("a column no row has a value for is NA of no type", {
  result <- gxe_power(ncases = 500, ror = 2, or_e = 1.5, or_g = 1.2, c = 1e-300,
                      probg = 0.3, k = 2)
  expect_identical(result$status, "not computable")
  expect_identical(result$power, NA)
  expect_identical(result$sparse, NA)
})

test_that("a seed as a number is the seed of the same digits as a string", {
  run <- function(seed) {
    gxe_power(ncases = 300, ror = 2, or_e = 1.5, or_g = 1.2, c = 1, probg = 0.3, k = 2,
              simulate = 50, seed = seed)$sim_power
  }
  expect_identical(run(7), run("7"))
  expect_identical(run(2^60), run("1152921504606846976"))
  expect_identical(run(NULL), run(1))
  expect_false(identical(run(7), run(8)))
})

test_that("integer vectors and named vectors are read as their values", {
  a <- gxe_power(ncases = c(first = 100L, second = 200L), ror = 2, or_e = 1.5, or_g = 1.2,
                 c = 1L, probg = 0.3, k = 2L)
  b <- gxe_power(ncases = c(100, 200), ror = 2, or_e = 1.5, or_g = 1.2, c = 1, probg = 0.3,
                 k = 2)
  expect_identical(a, b)
  expect_identical(gxe_power(ncases = 100, ror = 2, or_e = 1.5, or_g = 1.2, c = 1,
                             probg = 0.3, k = 2, genotype = factor("carrier"))$power,
                   gxe_power(ncases = 100, ror = 2, or_e = 1.5, or_g = 1.2, c = 1,
                             probg = 0.3, k = 2, genotype = "carrier")$power)
})
