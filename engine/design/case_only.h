#pragma once
// The case-only test: among the cases, the regression of the exposure on the coded
// genotype. With genotype and exposure independent among controls, the exposure of the
// cases with coding x is the controls' tilted by exp(betae·z + betaint·x·z), so that
//   log P(z | x, case)/P(0 | x, case) = a_z + betaint·x·z
// whatever the main effects (Piegorsch, Weinberg and Taylor, Statistics in Medicine 13,
// 1994): an exponential family in z, exact for any coding. A binary exposure's is the
// logistic regression of the exposure on the coding; levels of quantiles take the
// linear-by-linear (adjacent-categories) model with their scores; a normal exposure's
// cases are normal again with the mean shifted by betaint·x, the linear regression of the
// exposure on the coding. The test rests on that independence, so it needs OR_GE = 1.
//
// The model of levels is fitted as the equivalent model of the coding given the level,
// P(x_j | z) proportional to exp(l_j + b·x_j·z), l_0 = 0: the same log-linear model of
// the cases' table of codings by levels, with its margins free, so the same estimate of b
// and the same inverse information for it, with one coefficient per coding (two or
// three) rather than one per level. For a two-level coding it is the logistic model of
// the coding on the exposure.

#include "engine/design/design_model.h"
#include "engine/design/fixed_alternative.h"

namespace gxeplan {

// The variance of the case-only slope from the cases' expected counts per cell: the
// inverse information's element of the slope, for levels of the exposure, gathering the
// cells of one coding and one level over the genotypes; for a normal exposure the linear
// regression's sigma²/(n1·Sxx). Not a number when the information is singular.
double case_only_variance(const DesignModel& model, const double* cases);

// The case-only slope's limit and variance from the cases' expected counts: the design's
// betaint and case_only_variance for cells that are the design's own; for cells of a
// design seen with error (engine/design/observed_model.h), the limit of the case-only fit
// to them, the model of levels fitted by maximum likelihood or the least-squares slope,
// and the variance at that fit. The variance is not a number when the information is
// singular or the fit fails.
struct CaseOnlyLimit {
  double slope = 0.0;
  double variance = 0.0;
};
CaseOnlyLimit case_only_limit(const DesignModel& model, const double* cases);

// The case-only statistic, the slope over its standard error, as a statistic of the whole
// sample (its mean per subject sqrt(fcase) times its mean per case, its derivatives in
// the cases over sqrt(fcase), none in the controls), so that its spread is formed as every
// other test's (engine/design/fixed_alternative.h). The slope's estimate moves with the
// data as the fits' (the implicit function theorem), and its information with the shares
// of the codings at each level (the levels) or with the cases' second moments (the
// linear regression, whose statistic is Sxz/sqrt(Sxx·Szz - Sxz²)).
bool case_only_influence(const DesignModel& model, StatisticInfluence& influence);
// With a common disease in a population of independent genotype and exposure
// (DesignModel::prevalent) the cases' table is no longer of the model's form: the spread
// is then that of the slope fitted to it (engine/design/association.h), whose mean per
// subject carries the bias.
StatisticSpread case_only_spread(const DesignModel& model);

// The case-only slope's limit less the interaction's log ROR: 0 but for a prevalent
// design; not a number when the slope cannot be fitted.
double case_only_bias(const DesignModel& model);

}  // namespace gxeplan
