/*
 * Turns one study's records into a test verdict. Each analysis fits the models it needs, returns a
 * default outcome (not analysed) unless those fits converge, and forms a statistic to compare with
 * a critical value. The 1-df analyses pass a signed statistic through outcome_of to rejects, which
 * applies the tail. The 2-df ones ignore the tail and compare with a chi-square value derived from
 * the same zalpha. No state is kept here between calls.
 */
#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "sim/analysis.h"

#include <cmath>

#include "sim/case_only_fit.h"
#include "sim/precise_normal.h"

namespace gxeplan {

// The comparisons are strict, so a statistic equal to zalpha does not reject. With zalpha = 1.96,
// a statistic of -2.1 rejects for lower and both but not for upper.
bool rejects(Tail tail, double statistic, double zalpha) {
  switch (tail) {
    case Tail::upper:
      return statistic > zalpha;
    case Tail::lower:
      return statistic < -zalpha;
    case Tail::both:
      return statistic > zalpha || statistic < -zalpha;
  }
  return false;
}

namespace {

// A statistic referred to its tail, when it is a number.
AnalysisOutcome outcome_of(double statistic, double estimate, Tail tail, double zalpha) {
  AnalysisOutcome outcome;
  outcome.estimate = estimate;
  // The estimate is already stored, so a caller can receive one with analysed still false. An
  // infinite or NaN statistic, as from a zero variance, stops here.
  if (!std::isfinite(statistic)) return outcome;
  outcome.analysed = true;
  outcome.statistic = statistic;
  outcome.rejected = rejects(tail, statistic, zalpha);
  return outcome;
}

}  // namespace

AnalysisOutcome score_analysis(const FitRecords& records, Tail tail, double zalpha) {
  const FitSummary null_fit = fit_logistic(records, FitModel::no_interaction);
  if (null_fit.status != FitStatus::converged) return {};
  // The score is evaluated at the null fit, so no interaction is estimated and the estimate is
  // passed as 0.
  return outcome_of(interaction_score(records, null_fit), 0.0, tail, zalpha);
}

AnalysisOutcome wald_analysis(const FitRecords& records, Tail tail, double zalpha) {
  const FitSummary fit = fit_logistic(records, FitModel::interaction);
  if (fit.status != FitStatus::converged) return {};
  return outcome_of(fit.betaint / std::sqrt(fit.varint), fit.betaint, tail, zalpha);
}

AnalysisOutcome likelihood_ratio_analysis(const FitRecords& records, Tail tail, double zalpha) {
  const FitSummary fit = fit_logistic(records, FitModel::interaction);
  const FitSummary null_fit = fit_logistic(records, FitModel::no_interaction);
  if (fit.status != FitStatus::converged || null_fit.status != FitStatus::converged) return {};
  // Rounding can leave the gain of a model that fits no better a hair below 0.
  const double gain = std::fmax(2.0 * (fit.loglik - null_fit.loglik), 0.0);
  // The square root loses the direction, which the sign of betaint restores for the one-sided
  // tails: a gain of 4 with betaint = -0.3 gives -2.
  return outcome_of(std::copysign(std::sqrt(gain), fit.betaint), fit.betaint, tail, zalpha);
}

AnalysisOutcome case_only_analysis(const FitRecords& records, Tail tail, double zalpha) {
  const CaseOnlyFit fit = fit_case_only(records);
  if (fit.status != FitStatus::converged) return {};
  return outcome_of(fit.slope / std::sqrt(fit.variance), fit.slope, tail, zalpha);
}

namespace {

// The chi-square with 2 degrees of freedom has the upper tail exp(-c/2): the critical value
// of the level alpha = 2·P(Z > zalpha) is -2·log(alpha).
double chi_square_two_critical(double zalpha) {
  // For zalpha = 1.96 the upper tail is 0.025, alpha is 0.05 and the result is about 5.99. A tail
  // probability of 0 gives an infinite value, which the callers test for.
  return -2.0 * std::log(2.0 * precise_upper_normal(zalpha));
}

AnalysisOutcome chi_square_two_outcome(double statistic, double zalpha) {
  const double critical = chi_square_two_critical(zalpha);
  AnalysisOutcome outcome;
  if (!std::isfinite(statistic) || !std::isfinite(critical)) return outcome;
  outcome.analysed = true;
  outcome.statistic = statistic;
  outcome.rejected = statistic > critical;
  return outcome;
}

}  // namespace

// The tail stays in the signature, unnamed, so that the function still fits StudyAnalysisFunction.
AnalysisOutcome codominant_wald_analysis(const FitRecords& records, Tail, double zalpha) {
  const FitSummary fit = fit_logistic(records, FitModel::codominant);
  if (fit.status != FitStatus::converged) return {};
  return chi_square_two_outcome(codominant_wald(records, fit), zalpha);
}

AnalysisOutcome codominant_score_analysis(const FitRecords& records, Tail, double zalpha) {
  const FitSummary fit = fit_logistic(records, FitModel::codominant_main);
  if (fit.status != FitStatus::converged) return {};
  return chi_square_two_outcome(codominant_score(records, fit), zalpha);
}

AnalysisOutcome codominant_ratio_analysis(const FitRecords& records, Tail, double zalpha) {
  const FitSummary fit = fit_logistic(records, FitModel::codominant);
  const FitSummary main_fit = fit_logistic(records, FitModel::codominant_main);
  if (fit.status != FitStatus::converged || main_fit.status != FitStatus::converged) return {};
  return chi_square_two_outcome(std::fmax(2.0 * (fit.loglik - main_fit.loglik), 0.0), zalpha);
}

AnalysisOutcome joint_analysis(const FitRecords& records, Tail, double zalpha) {
  const FitSummary fit = fit_logistic(records, FitModel::interaction);
  const FitSummary null_fit = fit_logistic(records, FitModel::exposure_only);
  if (fit.status != FitStatus::converged || null_fit.status != FitStatus::converged) return {};
  const double deviance = std::fmax(2.0 * (fit.loglik - null_fit.loglik), 0.0);
  const double critical = chi_square_two_critical(zalpha);
  AnalysisOutcome outcome;
  // Set before the finiteness check so that the estimate survives it; chi_square_two_outcome
  // reports no estimate, so the outcome is built here.
  outcome.estimate = fit.betaint;
  if (!std::isfinite(deviance) || !std::isfinite(critical)) return outcome;
  outcome.analysed = true;
  outcome.statistic = deviance;
  outcome.rejected = deviance > critical;
  return outcome;
}

// Mukherjee and Chatterjee's estimate and the delta method's variance with cov(b_cc, b_co)
// = var(b_co), as solve/eb_power.h forms them at their limits.
AnalysisOutcome eb_analysis(const FitRecords& records, Tail tail, double zalpha) {
  const FitSummary cc = fit_logistic(records, FitModel::interaction);
  const CaseOnlyFit co = fit_case_only(records);
  if (cc.status != FitStatus::converged || co.status != FitStatus::converged) return {};
  const double vcc = cc.varint;
  const double d = cc.betaint - co.slope;
  // The weight of the case-only slope. With betaint = 0.5, slope = 0.3 and vcc = 0.04, d is 0.2, k
  // is 0.5 and the estimate 0.4. Equal estimates give k = 1 and the case-only result; a large d
  // takes k towards 0 and the case-control one.
  const double k = vcc / (d * d + vcc);
  const double estimate = cc.betaint - k * d;
  const double a = 1.0 - k + 2.0 * d * d * k * k / vcc;
  const double variance = a * a * vcc + (1.0 - a * a) * co.variance;
  // The factor a can pass 1 (d² = 3·vcc gives k = 0.25 and a = 1.125), which makes the weight of
  // co.variance negative, so the sum need not be positive. The negated test also stops a NaN.
  if (!(variance > 0.0)) return {};
  return outcome_of(estimate / std::sqrt(variance), estimate, tail, zalpha);
}

}  // namespace gxeplan
