#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "sim/linear_analysis.h"

#include <cmath>

namespace gxeplan {
namespace {

constexpr int kInteraction = 3;  // x·z, the last covariate

struct FullFit {
  bool fitted = false;
  double beta = 0.0;      // the interaction's estimate
  double variance = 0.0;  // the residual variance RSS/nu
  double nu = 0.0;
};

FullFit full_fit(const GivensLeastSquares& fit) {
  FullFit out;
  double beta[kMaxFitColumns];
  out.nu = static_cast<double>(fit.rows() - fit.columns());
  if (!(out.nu >= 1.0) || !fit.coefficients(beta) || !(fit.residual_sum() > 0.0)) return out;
  out.beta = beta[kInteraction];
  out.variance = fit.residual_sum() / out.nu;
  out.fitted = true;
  return out;
}

AnalysisOutcome outcome_of(double statistic, double estimate, Tail tail, double critical) {
  AnalysisOutcome outcome;
  outcome.estimate = estimate;
  if (!std::isfinite(statistic)) return outcome;
  outcome.analysed = true;
  outcome.statistic = statistic;
  outcome.rejected = rejects(tail, statistic, critical);
  return outcome;
}

}  // namespace

AnalysisOutcome linear_t_analysis(const GivensLeastSquares& fit, Tail tail,
                                  const LinearCriticals& critical) {
  const FullFit full = full_fit(fit);
  if (!full.fitted) return {};
  // The estimate's variance, RSS/nu·[(VᵀV)⁻¹]₄₄, is RSS/nu over R₄₄² for the last covariate.
  const double r44 = fit.r(kInteraction, kInteraction);
  const double se = std::sqrt(full.variance / (r44 * r44));
  return outcome_of(full.beta / se, full.beta, tail, critical.t);
}

AnalysisOutcome linear_f_analysis(const GivensLeastSquares& fit, Tail tail,
                                  const LinearCriticals& critical) {
  const FullFit full = full_fit(fit);
  if (!full.fitted) return {};
  const double q = fit.qty(kInteraction);
  const double without = fit.residual_sum() + q * q;
  const double f = (without - fit.residual_sum()) / full.variance;
  return outcome_of(std::copysign(std::sqrt(f), full.beta), full.beta, tail, critical.t);
}

// At the fit without x·z, the residuals e₀ and x·z's residual w on 1, x and z are Qᵀ's last
// components: U = wᵀe₀ = R₄₄·(Qᵀy)₄ and wᵀw = R₄₄², so U/sqrt(RSS₀/n·wᵀw) is
// sign(R₄₄)·(Qᵀy)₄·sqrt(n/RSS₀).
AnalysisOutcome linear_score_analysis(const GivensLeastSquares& fit, Tail tail,
                                      const LinearCriticals& critical) {
  const double r44 = fit.r(kInteraction, kInteraction);
  const double q = fit.qty(kInteraction);
  const double without = fit.residual_sum() + q * q;
  if (!fit.identified() || !(without > 0.0)) return {};
  const double n = static_cast<double>(fit.rows());
  const double u = r44 * q;
  const double information = without / n * (r44 * r44);
  return outcome_of(u / std::sqrt(information), 0.0, tail, critical.z);
}

AnalysisOutcome linear_joint_analysis(const GivensLeastSquares& fit, Tail,
                                      const LinearCriticals& critical) {
  const FullFit full = full_fit(fit);
  if (!full.fitted) return {};
  // The covariates 1, z, x, x·z: the model of 1 and z alone leaves the last two entries.
  constexpr int kJointOrder[kMaxFitColumns] = {0, 2, 1, 3};
  const GivensLeastSquares joint = fit.permuted(kJointOrder);
  const double qx = joint.qty(2);
  const double qxz = joint.qty(3);
  const double restricted = joint.residual_sum() + qx * qx + qxz * qxz;
  const double f = (restricted - joint.residual_sum()) / 2.0 / full.variance;
  AnalysisOutcome outcome;
  outcome.estimate = full.beta;
  if (!std::isfinite(f)) return outcome;
  outcome.analysed = true;
  outcome.statistic = f;
  outcome.rejected = f > critical.f;
  return outcome;
}

}  // namespace gxeplan
