#pragma once
// An estimate and its estimated variance at the design's expected data, with the influence
// of one more case and one more control of each cell on each (engine/design/
// fixed_alternative.h gives the delta method they serve): the parts from which a scan's
// screening statistics, their covariance with the test of the interaction, and the
// empirical-Bayes estimator are formed.
//
// Logistic models are fitted, by maximum likelihood, to the expected data of the
// alternative, which they need not fit (the genotype's model alone does not): the estimate
// is the limit of the fit under the alternative, its variance the inverse information at
// that fit, the analyst's. One more subject of cell m moves the coefficients by J⁻¹·v_m·r_m
// (the implicit function theorem on the score equations, J the information, r_m = 1 - pi_m
// for a case and -pi_m for a control) and the variance q = (J⁻¹)_jj by -aᵀ·dJ·a, a =
// J⁻¹·e_j: the subject's own weight pi(1 - pi)·(aᵀv_m)², and through the weights' move
// pi(1 - pi)(1 - 2pi)·vᵀdβ, r_m·kᵀv_m with k = J⁻¹·Σ n·w·(1 - 2pi)·(aᵀv)²·v. The sandwich
// variance of a misspecified fit is then the influences' own variance, and no separate
// formula.

#include <vector>

#include "engine/design/design_model.h"
#include "engine/design/fixed_alternative.h"
#include "engine/design/likelihood_ratio.h"

namespace gxeplan {

struct EstimateInfluence {
  double estimate = 0.0;  // the limit of the estimate
  // The limit of its estimated variance per subject: the estimate's variance at a total N
  // is variance/N.
  double variance = 0.0;
  std::vector<double> estimate_cases;
  std::vector<double> estimate_controls;
  std::vector<double> variance_cases;
  std::vector<double> variance_controls;
};

// The logistic models a scan's statistics come from.
enum class LogisticModel {
  genotype_only,  // (1, x): the coding's coefficient, the marginal screening's
  interaction,    // (1, x, z, x·z): the interaction's, the case-control estimate
};

// The coefficient of the coding in (1, x) at fit (likelihood_ratio of
// RatioModel::genotype_only), or of the interaction in (1, x, z, x·z), which the
// alternative's expected data fit exactly (fit unused). False when the information is
// singular or a value is not finite.
bool logistic_estimate(const DesignModel& model, LogisticModel which, const RatioStatistic& fit,
                       EstimateInfluence& estimate);

// The Wald statistic estimate/sqrt(variance/N) of the sample, as sqrt(N)·t: its mean per
// subject t and its influences, the estimate's less the statistic's share of the
// variance's move, t·dq/(2q).
bool wald_statistic(const EstimateInfluence& estimate, StatisticInfluence& statistic);

// The covariance per subject of two statistics (or estimates) from their influences:
// fcase·Cov_p1 of the cases' plus (1 - fcase)·Cov_p0 of the controls', as influence_sd
// forms the variance. Vectors of another design's cells give not a number.
double influence_covariance(const DesignModel& model, const std::vector<double>& a_cases,
                            const std::vector<double>& a_controls,
                            const std::vector<double>& b_cases,
                            const std::vector<double>& b_controls);
double influence_covariance(const DesignModel& model, const StatisticInfluence& a,
                            const StatisticInfluence& b);

}  // namespace gxeplan
