# The chart of a plan, as the planning tool's --plot draws it: the one layout of its
# C++ chart (plot/layout.h), laid out for the figure's size and drawn in base graphics.

plot.gxe_plan <- function(x, target = NULL, ...) {
  call <- sys.call()
  # Refused before a page is begun, so that an error leaves no empty figure.
  chart <- plan_chart(x, target, call)
  graphics::plot.new()
  chart <- plan_chart(x, target, call, graphics::par("fin"))
  draw_chart(chart)
  invisible(x)
}

# The column of the result that each solve's chart draws, by the plan's outcome.
figure_columns <- list(
  binary = c(power = "power", sample_size = "total", detectable_ror = "ror"),
  quantitative = c(power = "power", sample_size = "nsubjects", detectable_ror = "beta_ge"))

plot_whole_result <- paste("plot the whole result of gxe_power(), gxe_sample_size() or",
                           "gxe_detectable_ror()")

# The chart of the plan x was solved from, its points x's own rows: the plan is not
# solved again. With the figure's size in inches (par("fin")), its layout for that size
# as well, in $drawing.
plan_chart <- function(x, target, call, size = c(NA_real_, NA_real_)) {
  plan <- attr(x, "gxeplan")
  if (is.null(plan)) {
    stop(gxeplan_error(paste("this data frame has lost the plan it was solved from",
                             "(subsetting drops it):", plot_whole_result), call))
  }
  if (!is.null(target)) {
    if (plan$solve != "power") {
      stop(gxeplan_error("target is the target power of a power chart", call))
    }
    target <- numbers_of(target, "target", call)
  }
  outcome <- if (identical(plan$given$outcome, "quantitative")) "quantitative" else "binary"
  figures <- x[[figure_columns[[outcome]][[plan$solve]]]]
  sparse <- x[["sparse"]]
  status <- x[["status"]]
  # A column no row has a value for is logical NA.
  if (is.logical(figures) && all(is.na(figures))) figures <- as.double(figures)
  chart <- if (is.numeric(figures) && is.logical(sparse) && is.character(status)) {
    # A scan computed under allow_inflated has a result though its status says so.
    .gxe_chart(plan$given, plan$flags, target, figures, sparse,
               !is.na(status) & status %in% c("ok", "level inflated"), size[1], size[2])
  } else {
    list(lost = TRUE)
  }
  if (!is.null(chart$error)) stop(gxeplan_error(chart$error, call))
  if (isTRUE(chart$lost)) {
    stop(gxeplan_error(paste("this data frame no longer holds the results of its plan",
                             "(a column was removed or changed):", plot_whole_result), call))
  }
  chart$statuses <- unique(status[is.na(status) | status != "ok"])
  chart
}

# "OR_{E|G=0}" as the plotting expression OR[E|G=0], in bold() for a bold text (plotmath
# takes no font); a text without subscripts as it is.
chart_text <- function(text, bold = FALSE) {
  parts <- regmatches(text, gregexpr("_\\{[^}]*\\}", text), invert = NA)[[1]]
  if (length(parts) == 1L) return(text)
  out <- NULL
  for (i in seq_along(parts)) {
    part <- parts[i]
    if (i %% 2L == 0L) {
      sub <- substr(part, 3L, nchar(part) - 1L)
      base <- if (is.null(out)) "" else out
      out <- bquote(.(base)[.(sub)])
    } else if (nzchar(part)) {
      out <- if (is.null(out)) part else bquote(paste(.(out), .(part)))
    }
  }
  if (bold) out <- bquote(bold(.(out)))
  as.expression(out)
}

# The layout's pieces, in CSS pixels of the figure with y downwards, drawn over a window
# that spans the figure in those units, layer by layer as the other faces paint them;
# par() is left as it was. Returns the texts' boxes as the device measured them
# (drawn_boxes()), invisibly.
draw_chart <- function(chart) {
  d <- chart$drawing
  old <- graphics::par(plt = c(0, 1, 0, 1), xpd = NA)
  on.exit(graphics::par(old))
  graphics::plot.window(xlim = c(0, d$width), ylim = c(d$height, 0), xaxs = "i", yaxs = "i")
  p <- d$plot
  draw_layer(d$under)
  # The curves inside the plot only, as the other faces clip them.
  graphics::clip(p[1], p[3], p[4], p[2])
  draw_layer(d$curves)
  graphics::clip(0, d$width, d$height, 0)
  draw_layer(d$over)
  t <- d$texts
  placed <- placed_texts(t)
  for (i in seq_along(t$text)) {
    graphics::text(placed$x[i], placed$y[i], placed$label[[i]], adj = c(t$adj[i], 0.5),
                   srt = if (t$turned[i]) 90 else 0, cex = placed$cex[i], font = placed$font[i],
                   col = t$colour[i])
  }
  if (!any(vapply(d$curves$polylines, function(line) any(is.finite(line$y)), TRUE))) {
    # Said on the chart, where the curves would be: every row failed.
    graphics::text((p[1] + p[3]) / 2, (p[2] + p[4]) / 2, no_result_note(chart$statuses),
                   cex = min(placed$cex))
  }
  invisible(drawn_boxes(d))
}

# Where and how R sets each of the layout's texts: its plotting label, its size as cex (the
# layout's CSS pixels in points, over the device's pointsize) and face, and its centre,
# since R centres a text on y by its own face's box: the layout's middle of the line, the
# baseline less half of DejaVu Sans' ascent over its descent (0.928 and 0.236 em).
placed_texts <- function(t) {
  middle <- (0.928 - 0.236) / 2 * t$size
  list(label = Map(chart_text, t$text, t$bold), cex = t$size * 72 / 96 / graphics::par("ps"),
       font = ifelse(t$bold, 2L, 1L),
       x = ifelse(t$turned, t$x - middle, t$x), y = ifelse(t$turned, t$y, t$y - middle))
}

# The box each text takes as the device measures it (strwidth and strheight in its own
# face, Helvetica or Arial rather than DejaVu Sans), in the layout's pixels: left, top,
# right, bottom. For the tests, that nothing R draws leaves its figure.
drawn_boxes <- function(d) {
  t <- d$texts
  placed <- placed_texts(t)
  boxes <- matrix(NA_real_, length(t$text), 4L,
                  dimnames = list(t$text, c("left", "top", "right", "bottom")))
  for (i in seq_along(t$text)) {
    w <- graphics::strwidth(placed$label[[i]], cex = placed$cex[i], font = placed$font[i])
    # A height on a window whose y runs downwards is negative in user units.
    h <- abs(graphics::strheight(placed$label[[i]], cex = placed$cex[i], font = placed$font[i]))
    if (t$turned[i]) {
      # Turned, its width runs up the page, in the window's x units made y's.
      w <- w * (d$height / d$width) / (graphics::par("pin")[2] / graphics::par("pin")[1])
      boxes[i, ] <- c(placed$x[i] - h / 2, placed$y[i] - (1 - t$adj[i]) * w,
                      placed$x[i] + h / 2, placed$y[i] + t$adj[i] * w)
    } else {
      boxes[i, ] <- c(placed$x[i] - t$adj[i] * w, placed$y[i] - h / 2,
                      placed$x[i] + (1 - t$adj[i]) * w, placed$y[i] + h / 2)
    }
  }
  boxes
}

# One layer: its rectangles, then its line segments, polylines and polygons.
draw_layer <- function(layer) {
  r <- layer$rects
  if (length(r$l)) {
    graphics::rect(r$l, r$b, r$r, r$t, col = ifelse(nzchar(r$fill), r$fill, NA),
                   border = ifelse(nzchar(r$border), r$border, NA), lwd = r$width)
  }
  s <- layer$segments
  if (length(s$x0)) {
    graphics::segments(s$x0, s$y0, s$x1, s$y1, col = s$colour, lwd = s$width, lty = s$type,
                       lend = "butt")
  }
  for (line in layer$polylines) {
    graphics::lines(line$x, line$y, col = line$colour, lwd = line$width, ljoin = "round",
                    lend = "round")
  }
  # polygon() takes one line width a call: the polygons by theirs, parted by NA.
  m <- layer$polygons
  if (length(m$x)) {
    which_polygon <- cumsum(is.na(m$x)) + 1L
    for (width in unique(m$width)) {
      mine <- which(m$width == width)
      at <- which_polygon %in% mine
      graphics::polygon(m$x[at], m$y[at], col = m$fill[mine],
                        border = ifelse(nzchar(m$border[mine]), m$border[mine], NA),
                        lwd = max(width, 1))
    }
  }
}

# Why an empty chart is empty: the statuses of its rows, none of them ok.
no_result_note <- function(statuses) {
  if (length(statuses) == 0L) return("No row has a result to draw")
  statuses[is.na(statuses)] <- "NA"
  paste0("No row has a result to draw (status ", paste(statuses, collapse = ", "), ")")
}

# A subset of the rows or columns is no longer the plan it was solved from, whose chart
# plot() would draw: it becomes a plain data frame.
`[.gxe_plan` <- function(x, ...) {
  out <- NextMethod()
  if (is.data.frame(out)) {
    attr(out, "gxeplan") <- NULL
    class(out) <- setdiff(class(out), "gxe_plan")
  }
  out
}
