\name{gxeplan-package}
\alias{gxeplan-package}
\alias{gxeplan}
\docType{package}
\title{Planning case-control studies of gene-environment interaction}
\description{
  The planning tool \command{gxeplan-table} as R functions: \code{\link{gxe_power}},
  \code{\link{gxe_sample_size}} and \code{\link{gxe_detectable_ror}} take every design and
  test parameter as a vector, cross them as the tool crosses its lists, and return a data
  frame with its columns and its figures bit for bit; \code{\link{plot.gxe_plan}} draws
  its chart. The package compiles the tool's engine; a design takes microseconds.
}
\keyword{package}
