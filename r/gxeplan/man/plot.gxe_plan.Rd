\name{plot.gxe_plan}
\alias{plot.gxe_plan}
\title{Chart of a plan}
\description{
  Draws the chart that \code{gxeplan-table --plot} draws for the same plan, in base
  graphics: the power (the total sample size, the smallest detectable ROR) against the
  number of cases, or against the parameter that varies when the cases do not; one curve
  per value of a second parameter that varies, each with its own marker and colour;
  sparse points hollow.
}
\usage{
\method{plot}{gxe_plan}(x, target = NULL, \dots)
}
\arguments{
  \item{x}{the whole result of \code{\link{gxe_power}}, \code{\link{gxe_sample_size}} or
    \code{\link{gxe_detectable_ror}}.}
  \item{target}{for a power chart, a target power drawn as a dashed line.}
  \item{\dots}{not used: the chart's look is the planning tool's.}
}
\details{
  The chart is laid out by the planning tool's own chart code for the size of the
  figure (\code{par("fin")}): its text at 7 points or more, its subtitle wrapped to the
  width, its axes, its markers, and its legend inside the plot where it hides no point
  (else beside or under it), as \code{gxeplan-table --plot --plot-size} lays out a chart
  of that size; R draws it in its own face (Helvetica or Arial), narrower than the
  tool's DejaVu Sans, so that every line still fits. Its points are the rows of
  \code{x} (the figure of its solve, \code{sparse} and \code{status}): the plan is not
  solved again. The chart is drawn over its own window of the figure and \code{par()} is
  left as it was: draw the result's columns with \code{plot.default} for a chart to add
  to. At most two parameters may vary, with at
  most 12 curves and 100,000 rows; a plan beyond that stops with the tool's message, an
  error of class \code{gxeplan_error}, as does a result whose column of figures,
  \code{sparse} or \code{status} was removed or replaced. A plan none of whose rows has a
  result (no status \code{"ok"}) is drawn as its empty axes, with a note of its statuses
  where the curves would be. A subset of a result is a plain data frame, which
  \code{plot} draws as any other.
}
\value{\code{x}, invisibly.}
\examples{
x <- gxe_power(ncases = seq(100, 2000, by = 100), ror = c(1.5, 2, 2.5), or_e = 1.5,
               or_g = 1.2, c = 1, probg = 0.3, k = 2)
plot(x, target = 0.8)

plot(gxe_detectable_ror(ncases = seq(200, 4000, by = 200), power = 0.8, or_e = 1.5,
                        or_g = 1.2, c = 1, probg = 0.3, k = 2, tail = c("upper", "lower")))
}
\keyword{hplot}
