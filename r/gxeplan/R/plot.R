# The chart of a plan, as the planning tool's --plot draws it (the same title, axes,
# curves, target line and sparse points), in base graphics.

plot.gxe_plan <- function(x, target = NULL, ...) {
  draw_chart(plan_chart(x, target, sys.call()), ...)
  invisible(x)
}

# The column of the result that each solve's chart draws.
figure_columns <- c(power = "power", sample_size = "total", detectable_ror = "ror")

plot_whole_result <- paste("plot the whole result of gxe_power(), gxe_sample_size() or",
                           "gxe_detectable_ror()")

# The chart of the plan x was solved from, its points x's own rows: the plan is not
# solved again.
plan_chart <- function(x, target, call) {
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
  figures <- x[[figure_columns[[plan$solve]]]]
  sparse <- x[["sparse"]]
  status <- x[["status"]]
  # A column no row has a value for is logical NA.
  if (is.logical(figures) && all(is.na(figures))) figures <- as.double(figures)
  chart <- if (is.numeric(figures) && is.logical(sparse) && is.character(status)) {
    # A scan computed under allow_inflated has a result though its status says so.
    .gxe_chart(plan$given, plan$flags, target, figures, sparse,
               !is.na(status) & status %in% c("ok", "level inflated"))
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

# "OR_{E|G=0}" as the plotting expression OR[E|G=0]; a text without subscripts as it is.
chart_text <- function(text) {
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
  as.expression(out)
}

draw_chart <- function(chart, ...) {
  series <- chart$series
  xs <- unlist(lapply(series, `[[`, "x"))
  ys <- unlist(lapply(series, `[[`, "y"))
  finite <- is.finite(ys) & (!chart$log_y | ys > 0)
  ylim <- if (!is.null(chart$y_range)) {
    chart$y_range
  } else if (!any(finite)) {
    # No point to scale the axis by: the planning tool's empty axis.
    if (chart$log_y) c(1, 10) else c(0, 1)
  } else {
    r <- range(c(ys[finite], chart$reference, chart$target))
    if (!chart$log_y && r[1] > 0) r[1] <- 0
    r
  }
  colours <- hcl.colors(max(length(series), 1L), "Dark 3")
  # Values over decades (a screening level, a number of SNPs) on a logarithmic x axis.
  log <- paste0(if (isTRUE(chart$log_x)) "x" else "", if (chart$log_y) "y" else "")
  graphics::plot.default(range(xs), ylim, type = "n", log = log,
                         xlab = chart_text(chart$x_label), ylab = chart_text(chart$y_label),
                         main = chart$title, ...)
  mtext(chart_text(chart$subtitle), side = 3, line = 0.3, cex = 0.8)
  if (!any(finite)) {
    # Said on the chart, where the curves would be: every row failed.
    legend("center", legend = no_result_note(chart$statuses), bty = "n")
  }
  if (!is.null(chart$reference)) abline(h = chart$reference)
  if (!is.null(chart$target)) abline(h = chart$target, lty = 2)
  for (i in seq_along(series)) {
    s <- series[[i]]
    keep <- is.finite(s$y) & (!chart$log_y | s$y > 0)
    # Each curve in order of x; a row without a result breaks it.
    o <- order(s$x)
    y <- ifelse(keep, s$y, NA)[o]
    lines(s$x[o], y, col = colours[i])
    points(s$x[o], y, col = colours[i], pch = ifelse(s$sparse[o], 1, 19))
  }
  labels <- character(0)
  styles <- list(col = character(0), lty = integer(0), pch = integer(0))
  add <- function(label, col, lty, pch) {
    labels <<- c(labels, label)
    styles$col <<- c(styles$col, col)
    styles$lty <<- c(styles$lty, lty)
    styles$pch <<- c(styles$pch, pch)
  }
  if (nzchar(chart$legend_title)) {
    for (i in seq_along(series)) add(series[[i]]$name, colours[i], 1L, 19L)
  }
  if (!is.null(chart$target)) add(chart$target_label, "black", 2L, NA)
  if (any(unlist(lapply(series, `[[`, "sparse")))) add(chart$sparse_label, "black", 0L, 1L)
  if (length(labels) > 0L) {
    legend("bottomright", legend = labels, col = styles$col, lty = styles$lty,
           pch = styles$pch, title = if (nzchar(chart$legend_title)) chart_text(chart$legend_title),
           bg = "white", cex = 0.8)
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
