#pragma once
// The screening statistics of a two-step scan at the design's expected data, each a Wald
// statistic with its mean per subject and its influences (engine/design/
// fixed_alternative.h), so that its joint distribution with the test of the interaction
// is formed from the covariance of their influences:
//  - marginal: the coding's coefficient in the logistic model of the outcome on the coding
//    alone (1, x), over cases and controls (Kooperberg and LeBlanc, Genet Epidemiol 32,
//    2008), fitted to the alternative's expected data;
//  - correlation: the association of the exposure with the coding among cases and controls
//    pooled (Murcray, Lewinger and Gauderman, Am J Epidemiol 169, 2009), as
//    engine/design/association.h fits it.

#include "engine/design/design_model.h"
#include "engine/design/fixed_alternative.h"

namespace gxeplan {

bool marginal_influence(const DesignModel& model, StatisticInfluence& influence);
bool correlation_influence(const DesignModel& model, StatisticInfluence& influence);

// The correlation of the two statistics of a SNP without any effect: its genotype is
// independent of disease and exposure, so that the statistics' scores, Σ (d - d̄)(x - x̄)
// and Σ (z - z̄)(x - x̄), covary by Var(x)·Σ (d - d̄)(z - z̄) and correlate by the
// correlation of case status d and exposure z in cases and controls pooled, whatever the
// coding. At the design's expected data, the study's sample of which the null SNPs are
// part (the causal SNP's effects included); not a number when either does not vary.
double screening_null_correlation(const DesignModel& model);
// Below this in size the correlation is rounding, and 0.
inline constexpr double kNoCorrelation = 1e-13;

}  // namespace gxeplan
