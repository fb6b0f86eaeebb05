# plot() draws the chart that the planning tool's --plot draws for the same plan.

chart_of <- function(x, target = NULL) gxeplan:::plan_chart(x, target, NULL)

# The texts a chart drawn on a device that records its drawing shows.
drawn_texts <- function(draw) {
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  grDevices::dev.control("enable")
  draw()
  recorded <- grDevices::recordPlot()[[1]]
  unlist(lapply(recorded, function(op) Filter(is.character, unlist(op[[2]]))))
}

test_that("the curves are the result's rows, one per value of the second parameter", {
  x <- gxe_power(ncases = c(100, 300, 1000), ror = c(1.5, 2), or_e = 1.5, or_g = 1.2, c = 1,
                 probg = c(0.02, 0.3), k = 2)
  # Two parameters vary besides the cases along x: too many for one chart.
  expect_error(plot(x), "--plot: a chart shows at most two parameters that vary",
               fixed = TRUE, class = "gxeplan_error")
  x <- gxe_power(ncases = c(100, 300, 1000), ror = c(1.5, 2), or_e = 1.5, or_g = 1.2, c = 1,
                 probg = 0.02, k = 2)
  chart <- chart_of(x, target = 0.8)
  expect_identical(chart$title, "Power of the test for gene-environment interaction")
  expect_identical(chart$target, 0.8)
  expect_identical(chart$legend_title, "ROR_{E|G}")
  expect_identical(vapply(chart$series, `[[`, "", "name"), c("1.5", "2"))
  for (s in chart$series) {
    rows <- x[x$ror == as.numeric(s$name), ]
    expect_identical(s$x, as.double(rows$ncases))
    expect_identical(s$y, rows$power)
    expect_identical(s$sparse, rows$sparse)
  }
  expect_true(any(x$sparse))
})

test_that("plot() draws each solve, and refuses what it cannot draw", {
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  power <- gxe_power(ncases = c(100, 300, 1000), ror = c(1.5, 2), or_e = 1.5, or_g = 1.2,
                     c = 1, probg = 0.3, k = 2)
  expect_identical(plot(power, target = 0.8), power)
  size <- gxe_sample_size(power = c(0.5, 0.8, 0.9), ror = c(1.5, 2), or_e = 1.5, or_g = 1.2,
                          c = 1, probg = 0.3, k = 2)
  expect_identical(plot(size), size)
  ror <- gxe_detectable_ror(ncases = c(200, 500, 2000), power = 0.8, or_e = 1.5, or_g = 1.2,
                            c = 1, probg = 0.3, k = 2, tail = c("upper", "lower"))
  expect_identical(plot(ror), ror)
  expect_error(plot(size, target = 0.8), "target is the target power of a power chart",
               fixed = TRUE, class = "gxeplan_error")
  # A subset is no longer the plan: a plain data frame, plotted as any other.
  expect_identical(class(power[1:2, ]), "data.frame")
  expect_identical(class(power[, c("ncases", "power")]), "data.frame")
  expect_identical(power[power$ror == 2, "power"], power$power[power$ror == 2])
})

test_that("plot() draws the rows of the result it is given, without solving the plan again", {
  x <- gxe_sample_size(power = c(0.5, 0.8, 0.9), ror = c(1.5, 2), or_e = 1.5, or_g = 1.2,
                       c = 1, probg = 0.3, k = 2)
  solved <- chart_of(x)
  # A figure changed in the result is the one drawn: the chart reads the result's rows.
  x$total[2] <- 1234L
  chart <- chart_of(x)
  expect_identical(chart$series[[1]]$y, replace(solved$series[[1]]$y, 2, 1234))
  expect_identical(chart$series[[2]], solved$series[[2]])
  x$total <- NULL
  expect_error(plot(x), "this data frame no longer holds the results of its plan",
               fixed = TRUE, class = "gxeplan_error")
})

test_that("a plan with no result draws its empty chart and says why, without warnings", {
  size <- gxe_sample_size(power = c(0.8, 0.9), ror = 1, or_e = 1.5, or_g = 1.2, c = 1,
                          probg = 0.3, k = 2)
  expect_identical(unique(size$status), "unreachable")
  ror <- gxe_detectable_ror(ncases = c(2, 3), power = 0.99, or_e = 1.5, or_g = 1.2, c = 1,
                            probg = 0.3, k = 2)
  for (x in list(size, ror)) {
    texts <- NULL
    expect_silent(texts <- drawn_texts(function() plot(x)))
    expect_true(paste0("No row has a result to draw (status ", unique(x$status), ")") %in% texts)
  }
})

test_that("a scan's power goes against its screening level on a log axis, a curve each", {
  x <- gxe_power(ncases = 2000, ror = 1.6, or_e = 1.3, or_g = 1.2, c = 1, probg = 0.25,
                 exposure = "binary", exposure_prev = 0.3, snps = 1e4,
                 screen = c("none", "marginal", "correlation"),
                 alpha_screen = c(1e-5, 1e-3, 1e-1), test = "eb", allow_inflated = TRUE)
  chart <- chart_of(x)
  expect_true(chart$log_x)
  expect_identical(chart$legend_title, "Screening")
  expect_identical(vapply(chart$series, `[[`, "", "name"), c("none", "marginal", "correlation"))
  # The inflated scan's rows are points too.
  expect_identical(chart$series[[3]]$y, x$power[x$screen == "correlation"])
  expect_true(all(is.finite(chart$series[[3]]$y)))
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  expect_identical(plot(x), x)
})
