#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "sim/analysis.h"

#include <cmath>

namespace gxeplan {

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

AnalysisOutcome analyse_study(const FitRecords& records, TestKind test, Tail tail, double zalpha) {
  AnalysisOutcome outcome;
  double statistic = 0.0;
  switch (test) {
    case TestKind::wald_null: {
      const FitSummary null_fit = fit_logistic(records, FitModel::no_interaction);
      if (null_fit.status != FitStatus::converged) return outcome;
      statistic = interaction_score(records, null_fit);
      break;
    }
    case TestKind::wald: {
      const FitSummary fit = fit_logistic(records, FitModel::interaction);
      if (fit.status != FitStatus::converged) return outcome;
      outcome.estimate = fit.betaint;
      statistic = fit.betaint / std::sqrt(fit.varint);
      break;
    }
    case TestKind::lrt: {
      const FitSummary fit = fit_logistic(records, FitModel::interaction);
      const FitSummary null_fit = fit_logistic(records, FitModel::no_interaction);
      if (fit.status != FitStatus::converged || null_fit.status != FitStatus::converged) {
        return outcome;
      }
      outcome.estimate = fit.betaint;
      // Rounding can leave the gain of a model that fits no better a hair below 0.
      const double gain = std::fmax(2.0 * (fit.loglik - null_fit.loglik), 0.0);
      statistic = std::copysign(std::sqrt(gain), fit.betaint);
      break;
    }
    case TestKind::case_only: {
      const FitSummary fit = fit_logistic(records, FitModel::case_only);
      if (fit.status != FitStatus::converged) return outcome;
      outcome.estimate = fit.betae;
      statistic = fit.betae / std::sqrt(fit.last_variance);
      break;
    }
  }
  if (!std::isfinite(statistic)) return outcome;
  outcome.analysed = true;
  outcome.statistic = statistic;
  outcome.rejected = rejects(tail, statistic, zalpha);
  return outcome;
}

}  // namespace gxeplan
