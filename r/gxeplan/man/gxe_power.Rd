\name{gxe_power}
\alias{gxe_power}
\alias{gxe_sample_size}
\alias{gxe_detectable_ror}
\title{Power, sample size and detectable interaction of case-control studies of
  gene-environment interaction}
\description{
  The three solves of the planning tool \command{gxeplan-table} over a grid of study
  designs: the power of the test for interaction (\code{gxe_power}), the numbers of cases
  and controls that reach a target power (\code{gxe_sample_size}), and the smallest
  detectable ratio of odds ratios (\code{gxe_detectable_ror}). Every argument is a vector
  of values; every combination of them is a row of the result, with the tool's columns and
  its figures bit for bit.
}
\usage{
gxe_power(ncases, ror, or_e = NULL, or_g = NULL, c = NULL, probg = NULL,
          maf = NULL, k = NULL, exposure_prev = NULL, or_ge = NULL,
          genotype = NULL, exposure = NULL, test = "wald-null", tail = NULL,
          two_sided = FALSE, alpha = 0.05, simulate = NULL, seed = NULL)

gxe_sample_size(power, ror, or_e = NULL, or_g = NULL, c = NULL, probg = NULL,
                maf = NULL, k = NULL, exposure_prev = NULL, or_ge = NULL,
                genotype = NULL, exposure = NULL, test = "wald-null",
                tail = NULL, two_sided = FALSE, alpha = 0.05, simulate = NULL,
                seed = NULL)

gxe_detectable_ror(ncases, power, or_e = NULL, or_g = NULL, c = NULL,
                   probg = NULL, maf = NULL, k = NULL, exposure_prev = NULL,
                   or_ge = NULL, genotype = NULL, exposure = NULL,
                   test = "wald-null", tail = NULL, two_sided = FALSE,
                   alpha = 0.05, simulate = NULL, seed = NULL)
}
\arguments{
  \item{ncases}{number of cases, whole numbers from 2 to 2147483647.}
  \item{ror}{\eqn{ROR_{E|G}}, the ratio of odds ratios (the interaction), > 0, per unit of
    the genotype coding and over the exposure as \code{or_e}.}
  \item{power}{power to be achieved, 0 < power < 1.}
  \item{or_e}{required: \eqn{OR_{E|G=0}}, the odds ratio of exposure at genotype coding 0,
    > 0: highest against lowest quantile, exposed against not, or per standard deviation.}
  \item{or_g}{required: \eqn{OR_{G|E=0}}, the odds ratio per unit of the genotype coding at
    the lowest exposure, > 0.}
  \item{c}{required: controls per case, > 0.}
  \item{probg}{carrier prevalence among controls, 0 < probg < 1: required for the carrier
    genotype (the default), refused for the others.}
  \item{maf}{minor (risk) allele frequency among controls, 0 < maf < 1: required for the
    genotype models \code{"dominant"}, \code{"recessive"} and \code{"additive"}.}
  \item{k}{number of equally frequent exposure quantiles, whole numbers from 2 to 100:
    required for \code{exposure = "quantiles"} (the default).}
  \item{exposure_prev}{prevalence of a binary exposure among controls,
    0 < exposure_prev < 1: required for \code{exposure = "binary"}.}
  \item{or_ge}{odds ratio of the coded genotype with a binary exposure, or exp of the shift
    of a normal exposure's mean per unit of the coding, > 0; when not given 1
    (independence). Only with a binary or normal exposure.}
  \item{genotype}{\code{"carrier"} (when not given), or any of \code{"dominant"},
    \code{"recessive"} and \code{"additive"}: three genotypes under Hardy-Weinberg
    proportions, coded \eqn{1\{g \ge 1\}}, \eqn{1\{g = 2\}} or \eqn{g}.}
  \item{exposure}{one of \code{"quantiles"} (when not given), \code{"binary"} or
    \code{"normal"} (N(0, 1) among controls).}
  \item{test}{any of \code{"wald-null"} (the calculator's: the null model's variance sets
    the critical value), \code{"wald"}, \code{"lrt"} (the expected likelihood-ratio test)
    and \code{"case-only"} (a two-level genotype coding and \code{or_ge} 1 only).}
  \item{tail}{any of \code{"upper"} (when not given: detects ROR > 1), \code{"lower"} and
    \code{"both"}.}
  \item{two_sided}{\code{TRUE} is \code{tail = "both"}; give one of them.}
  \item{alpha}{two-sided levels, 0 < alpha < 1: the critical value is the upper alpha/2
    quantile of the standard normal distribution, so the size of the test is alpha/2 for
    one tail and alpha for both.}
  \item{simulate}{\code{NULL}, or a number of studies from 1 to 2147483647 to simulate for
    each row: adds the columns \code{sim_power} and \code{sim_se}. Only for the upper tail
    of the \code{"wald-null"} test.}
  \item{seed}{seed of the simulation, a whole number from 0 to 18446744073709551615
    (1 when not given); a number, or a string for a seed above \eqn{2^{53}}. Needs
    \code{simulate}.}
}
\details{
  Each argument takes a vector; \code{NULL} leaves the parameter out, as leaving out its
  option of \command{gxeplan-table} does. The rows are every combination of the values,
  the first parameter varying slowest, in the order genotype, exposure, k, exposure_prev,
  probg, maf, or_ge, c, or_e, or_g, ror, ncases, power, alpha, test, tail: the rows of
  \command{gxeplan-table} given the same lists, at most 10,000,000 of them.

  The numbers are the planning tool's, bit for bit: the package compiles the engine's own
  sources and calls the same solve functions. The same \code{seed} gives the same
  simulated figures as \code{gxeplan-table --simulate N --seed S}.

  A one-sided test pointing away from an interaction given (an upper tail for an ROR
  below 1) has almost no power: the tool's note is given as a warning of class
  \code{gxeplan_warning}.
}
\value{
  A data frame of class \code{c("gxe_plan", "data.frame")}, one row per design, with the
  columns of \code{gxeplan-table --format csv} in its order: the design's parameters that
  were given (genotype, exposure, k, exposure_prev, probg, maf, or_ge), then c, or_e, or_g,
  ror, ncases, ncontrols, total, target (the power asked for, in sample-size and
  detectable-ROR tables), power, sparse, sim_power and sim_se under \code{simulate}, test,
  tail, alpha, size and status. The columns are taken from the engine, not from this list.

  Counts are integers (k, ncases, and ncontrols and total when a search found them; every
  count is below \eqn{2^{31}}), reals doubles, sparse logical, names character. A cell the
  row has no value for (an empty cell of the CSV: the results of a row whose status is not
  \code{"ok"}) is \code{NA}; a column no row has a value for is logical \code{NA}.

  status is \code{"ok"}, \code{"not computable"}, \code{"unreachable"} or
  \code{"too large"}; sparse is \code{TRUE} when some cell of the design is expected to
  hold fewer than 5 cases or 5 controls.

  A subset of the rows or columns is a plain data frame; \code{\link{plot.gxe_plan}} draws
  the whole result.
}
\section{Errors}{
  A value the planning tool refuses stops with its message word for word, as an error of
  class \code{gxeplan_error} (so \code{tryCatch(..., gxeplan_error = ...)} catches it):
  \code{"--ncases: 1 is not a valid value (ncases a whole number from 2 to 2147483647)"}.
  The messages name the tool's options (\option{--or-e} for \code{or_e}). \code{NA},
  \code{NaN}, infinities and empty vectors are refused as the tool refuses the texts
  \code{NA}, \code{nan}, \code{inf} and an empty value. An argument of the wrong type
  (a string for a number) stops with a \code{gxeplan_error} naming the argument. A vector
  of more than 10,000,000 numbers is refused before it is read, as the tool refuses such a
  list (\code{"--ncases: more than 10000000 values"}), and one of more than 10,000,000
  names as a grid of too many rows.

  An interrupt (Ctrl-C) stops a plan a tenth of a second later at most, or at the end of
  the chunk of simulated studies under way, as R's \code{interrupt} condition; nothing of
  the plan is returned.
}
\seealso{\code{\link{plot.gxe_plan}}}
\examples{
## The power of 500 cases and 500 controls to detect an ROR of 1.5 or 2, with a carrier
## prevalence of 0.3 and a binary (two-quantile) exposure.
gxe_power(ncases = 500, ror = c(1.5, 2), or_e = 1.5, or_g = 1.2, c = 1,
          probg = 0.3, k = 2)

## The cases and controls that reach 80\% power, for two controls per case and an
## additive genotype, with the Wald test and the likelihood-ratio test.
gxe_sample_size(power = 0.8, ror = 2, or_e = 1.5, or_g = 1.2, c = 2,
                genotype = "additive", maf = 0.2, exposure = "binary",
                exposure_prev = 0.3, test = c("wald", "lrt"))

## The smallest ROR that 1000 cases detect with 90\% power, for two carrier
## prevalences; then checked by 200 simulated studies.
gxe_detectable_ror(ncases = 1000, power = 0.9, or_e = 1.5, or_g = 1.2, c = 1,
                   probg = c(0.1, 0.3), k = 4)
gxe_detectable_ror(ncases = 1000, power = 0.9, or_e = 1.5, or_g = 1.2, c = 1,
                   probg = 0.3, k = 4, simulate = 200, seed = 42)

## A refusal is an error of class gxeplan_error with the tool's message.
tryCatch(gxe_power(ncases = 1, ror = 2, or_e = 1.5, or_g = 1.2, c = 1,
                   probg = 0.3, k = 2),
         gxeplan_error = conditionMessage)
}
\keyword{design}
