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

# The chart laid out for a device of width x height inches and drawn on it, with the boxes
# of its texts as the device's own face measures them.
drawn_at <- function(x, width, height, target = NULL) {
  grDevices::pdf(NULL, width = width, height = height)
  on.exit(grDevices::dev.off())
  graphics::plot.new()
  chart <- gxeplan:::plan_chart(x, target, NULL, graphics::par("fin"))
  list(chart = chart, boxes = gxeplan:::draw_chart(chart))
}

overlapping <- function(boxes) {
  out <- character(0)
  n <- nrow(boxes)
  for (i in seq_len(n - 1L)) for (j in (i + 1L):n) {
    a <- boxes[i, ]
    b <- boxes[j, ]
    if (a["left"] < b["right"] && b["left"] < a["right"] &&
        a["top"] < b["bottom"] && b["top"] < a["bottom"]) {
      out <- c(out, paste(rownames(boxes)[i], "/", rownames(boxes)[j]))
    }
  }
  out
}

test_that("plot() wraps its subtitle and clips no text at any size from 4 to 12 inches", {
  x <- gxe_power(ncases = seq(100, 2000, by = 100), ror = c(1.5, 2, 2.5), or_e = 1.5,
                 or_g = 1.2, c = 1, probg = 0.3, k = 2)
  sizes <- list(c(4, 4), c(4, 3), c(7, 7), c(7, 5), c(12, 6.75), c(12, 12), c(12, 4))
  for (size in sizes) {
    drawn <- drawn_at(x, size[1], size[2], target = 0.8)
    d <- drawn$chart$drawing
    b <- drawn$boxes
    where <- paste(size, collapse = " x ")
    # The figure's CSS pixels: the device's inches at 96 to the inch.
    expect_equal(c(d$width, d$height), size * 96, info = where)
    expect_true(all(b[, "left"] >= 0 & b[, "top"] >= 0 & b[, "right"] <= d$width &
                      b[, "bottom"] <= d$height),
                info = paste(where, ":", paste(rownames(b)[b[, "left"] < 0 | b[, "right"] > d$width |
                                                          b[, "top"] < 0 | b[, "bottom"] > d$height],
                                               collapse = ", ")))
    expect_identical(overlapping(b), character(0), info = where)
    # The subtitle, one line of 150 characters, wraps at a narrow device.
    subtitle <- d$texts$text[d$texts$role == "subtitle"]
    if (size[1] <= 7) expect_gt(length(subtitle), 1L)
    expect_identical(paste(subtitle, collapse = " "), drawn$chart$subtitle)
  }
})

test_that("plot() draws the layout of --plot: its markers, its legend's place, its ticks", {
  x <- gxe_power(ncases = seq(100, 2000, by = 100), ror = c(1.5, 2, 2.5), or_e = 1.5,
                 or_g = 1.2, c = 1, probg = 0.3, k = 2)
  d <- drawn_at(x, 800 / 96, 520 / 96, target = 0.8)$chart$drawing
  # At the size of --plot's own chart (800 x 520 CSS pixels).
  expect_true(d$legend %in% c("topleft", "topright", "bottomleft", "bottomright", "beside"))
  # Three curves, three marker outlines: circles of 24 sides, squares, triangles.
  sides <- table(diff(c(0, which(is.na(d$curves$polygons$x)), length(d$curves$polygons$x) + 1)) - 1)
  expect_setequal(names(sides), c("24", "4", "3"))
  expect_identical(d$texts$text[d$texts$role == "y_tick"],
                   c("0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0"))
})

test_that("a quantitative trait's charts draw its subjects and its detectable beta_ge", {
  trait <- list(outcome = "quantitative", genotype = "additive", maf = 0.3,
                exposure = "binary", exposure_prev = 0.4)
  power <- do.call(gxe_power, c(trait, list(nsubjects = c(500, 1000, 2000), beta_ge = 0.2)))
  chart <- chart_of(power)
  expect_identical(chart$x_label, "Number of subjects")
  expect_identical(chart$series[[1]]$x, c(500, 1000, 2000))
  expect_identical(chart$series[[1]]$y, power$power)
  size <- do.call(gxe_sample_size, c(trait, list(power = 0.8, beta_ge = c(0.1, 0.2))))
  expect_identical(chart_of(size)$series[[1]]$y, as.double(size$nsubjects))
  detectable <- do.call(gxe_detectable_ror, c(trait, list(nsubjects = c(500, 1000),
                                                          power = 0.8, tail = "lower")))
  chart <- chart_of(detectable)
  expect_identical(chart$y_label, "Smallest detectable \u03b2_{GE}")
  expect_identical(chart$reference, 0)
  expect_false(chart$log_y)
  expect_true(all(chart$series[[1]]$y < 0))
  expect_identical(chart$series[[1]]$y, detectable$beta_ge)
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
