#pragma once
// The first-order spread of the tests' statistics at a fixed alternative.
//
// A case-control study draws its cases and its controls as two independent multinomials
// over the design's cells, of n1 = N·fcase and n0 = N·(1 - fcase) subjects. Each test's
// statistic is sqrt(N)·t(y, c), t a smooth function of the cells' cases y and controls c
// at a total of one subject (the counts over N), since the fitted coefficients do not
// depend on the total and the information grows with it. To first order (the delta
// method) the statistic is then normal with mean sqrt(N)·t at the expected data and
// variance
//   sd² = fcase·Var_p1(∂t/∂y) + (1 - fcase)·Var_p0(∂t/∂c),
// p1 and p0 the cells' shares among cases and controls: N·[∇₁tᵀΣ₁∇₁t/n1 + ∇₀tᵀΣ₀∇₀t/n0]
// with Σ = diag(p) - p·pᵀ, the multinomials' covariances. The derivatives, the influence
// of one more case or control of a cell on t, do not depend on N, so they are formed once
// per design and a search over the sample size costs nothing more. Under the null every
// standardised 1-df statistic has sd = 1: the identity the tests check.
//
// The derivatives are analytic. The fitted coefficients move with the data by the
// implicit function theorem on the fit's score equations: one more case (control) of cell
// m moves them by J⁻¹·v_m·r_m, J the information, v_m the covariates and r_m = 1 - pi_m
// (-pi_m) the residual of that subject. A statistic standardised by the information (the
// Wald and score tests) moves also with J, through the cell's own weight and through the
// weights' derivative pi(1 - pi)(1 - 2·pi) as the coefficients move. With g the efficient
// covariate of the interaction (x·z less its projection on the other covariates in the
// information's weights, scaled so that V = Σ n·w·g² is the interaction's information)
// the change of V is w_m·g_m² + r_m·kᵀv_m, k = J⁻¹·Σ n·w·(1 - 2·pi)·g²·v (Self and
// Mauritsen, Biometrics 44, 1988, give the score's mean and variance under the
// alternative; the variance of V̂ is the part beyond theirs). A deviance moves, by the
// envelope theorem, only through the data: one more case of cell m adds
// 2·log(pi_m/pi~_m), pi~ the null model's fitted probability.
//
// The cells of a design seen with error (engine/design/observed_model.h) do not follow
// the model fitted: the fitted probabilities are then the fit's, not the cells' shares of
// cases, and the same derivatives (of M-estimators in general) hold with them.
//
// The functions take a built model and, where the test needs one, the fit of its null
// model to the alternative's expected counts (engine/design/likelihood_ratio.h); each is
// false when an information is singular or a value is not finite.

#include <vector>

#include "engine/design/design_model.h"
#include "engine/design/likelihood_ratio.h"

namespace gxeplan {

// The statistic at the alternative's expected data, and its derivatives in the cases and
// the controls of each cell, all at a total of one subject. The cells' values live on the
// heap, as every array of this file's: the page's WebAssembly has a stack of 64 KiB.
struct StatisticInfluence {
  double mean = 0.0;  // t: the statistic at a total N has mean sqrt(N)·t
  std::vector<double> cases;
  std::vector<double> controls;
};

// A statistic's mean per subject and its first-order standard deviation, the same at
// every total.
struct StatisticSpread {
  bool computed = false;
  double mean = 0.0;
  double sd = 1.0;
};

// The cases' and controls' expected data at a total of one subject: (wcase1·exp(a1))·fcase
// and share·(1 - fcase), as the likelihood-ratio fit forms them.
struct UnitData {
  std::vector<double> cases;
  std::vector<double> ctl;
};
UnitData unit_data(const DesignModel& model);

// sd from the influence: fcase·Var_p1 of the cases' derivatives plus (1 - fcase)·Var_p0 of
// the controls', each variance over its shares by two passes.
double influence_sd(const DesignModel& model, const StatisticInfluence& influence);

// The Wald statistic betaint_hat/SE, SE from the information of the fitted model with the
// interaction: the alternative itself at the expected data, so no fit is needed.
bool wald_influence(const DesignModel& model, StatisticInfluence& influence);

// The score statistic U/sqrt(V̂) at the fit of the model without the interaction: U its
// score of the interaction, V̂ the information left to the interaction. With score_alone,
// V̂ is held at its limit, so that the spread is the score's own under the alternative
// (Self and Mauritsen's, as tools/score_test_reference.py forms it).
bool score_influence(const DesignModel& model, const RatioStatistic& null_fit,
                     StatisticInfluence& influence, bool score_alone = false);

// The root of the deviance between the alternative and its null model's fit, with the
// sign given (the 1-df likelihood-ratio test signs it by betaint; the root of the joint
// test's deviance is positive). Not computed at a deviance of 0, where the root has no
// derivative.
bool root_influence(const DesignModel& model, const RatioStatistic& fit, double sign,
                    StatisticInfluence& influence);

// The spreads of the tests, from their influences. The 1-df likelihood-ratio root at
// betaint = 0 and the joint root with no genotype effect and no interaction are the null
// itself: the size needs sd = 1 there, the limit of both as the alternative nears the null
// (every 1-df statistic's influence is then the efficient score's).
// For cells that do not follow the model (engine/design/design_model.h), a deviance per
// subject below this is the null's: the fits meet it to about 1e-24, and a deviance of
// 1e-20 per subject moves no power of a study of up to 10^9 subjects by more than 1e-5.
// The 1-df root then takes the score's spread, its limit there, and the joint root 1.
inline constexpr double kNullDeviance = 1e-20;

StatisticSpread wald_spread(const DesignModel& model);
StatisticSpread score_spread(const DesignModel& model, const RatioStatistic& null_fit);
StatisticSpread ratio_spread(const DesignModel& model, const RatioStatistic& null_fit);
StatisticSpread joint_spread(const DesignModel& model, const RatioStatistic& exposure_fit);

}  // namespace gxeplan
