// Monte Carlo power of the interaction test.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "sim/simulate_power.h"

#include <cmath>
#include <memory>

#include "engine/design/design_power.h"
#include "engine/evaluate_power.h"
#include "sim/design_study.h"
#include "sim/logistic_fit.h"

namespace gxeplan {

namespace {

struct DesignEvaluation {
  DesignCounts counts;
  PowerValues values;
};

// Draws and fits each study and rejects when the interaction estimate exceeds
// summary.critical. Welford's running mean and sum of squared deviations: no cancellation
// between the sum of squares and the squared sum, whatever the number of studies.
template <typename Draw, typename Fit>
void run_studies(std::int32_t nstudies, SimulationSummary& summary, Draw draw, Fit fit_study) {
  double mean = 0.0;
  double squares = 0.0;
  for (std::int32_t s = 0; s < nstudies; ++s) {
    if (!draw()) return;
    const FitSummary fit = fit_study();
    ++summary.studies;
    switch (fit.status) {
      case FitStatus::converged: {
        ++summary.converged;
        if (fit.betaint > summary.critical) ++summary.rejections;
        const double delta = fit.betaint - mean;
        mean += delta / static_cast<double>(summary.converged);
        squares += delta * (fit.betaint - mean);
        break;
      }
      case FitStatus::separated:
        ++summary.separated;
        break;
      case FitStatus::not_converged:
      case FitStatus::invalid_counts:
        ++summary.not_converged;
        break;
    }
  }

  summary.status = SimulationStatus::completed;
  const double n = static_cast<double>(summary.studies);
  summary.power = static_cast<double>(summary.rejections) / n;
  summary.power_se = std::sqrt(summary.power * (1.0 - summary.power) / n);
  if (summary.converged >= 1) summary.mean_betaint = mean;
  if (summary.converged >= 2) {
    summary.var_betaint = squares / static_cast<double>(summary.converged - 1);
  }
}

}  // namespace

SimulationSummary simulate_power(const CellModel& model, const StudyDesign& design,
                                 std::int32_t nstudies, std::mt19937_64& rng, double zalpha) {
  SimulationSummary summary;
  const int levels = simulated_levels(model.k);
  if (nstudies < 1 || levels == 0 || design.ncases < 1 || design.ncontrols < 1 ||
      !std::isfinite(zalpha)) {
    return summary;
  }

  const double ntot = static_cast<double>(design.ncases) + static_cast<double>(design.ncontrols);
  ExpectedCounts counts;
  PowerValues values;
  if (!evaluate_power(model, zalpha, ntot, counts, values)) {
    summary.status = SimulationStatus::power_not_computable;
    return summary;
  }
  summary.critical = zalpha * std::sqrt(values.varint0);
  GroupedCounts study;
  run_studies(
      nstudies, summary, [&] { return draw_study(model, design, rng, study); },
      [&] { return fit_logistic(study, levels); });
  return summary;
}

SimulationSummary simulate_power(const DesignModel& model, const StudyDesign& design,
                                 std::int32_t nstudies, std::mt19937_64& rng, double zalpha) {
  SimulationSummary summary;
  if (nstudies < 1 || model.cells < 1 || design.ncases < 1 || design.ncontrols < 1 ||
      !std::isfinite(zalpha)) {
    return summary;
  }
  const double ntot = static_cast<double>(design.ncases) + static_cast<double>(design.ncontrols);
  auto evaluation = std::make_unique<DesignEvaluation>();
  if (!evaluate_design_power(model, zalpha, ntot, evaluation->counts, evaluation->values)) {
    summary.status = SimulationStatus::power_not_computable;
    return summary;
  }
  summary.critical = zalpha * std::sqrt(evaluation->values.varint0);
  StudyRecords study;
  run_studies(
      nstudies, summary, [&] { return draw_design_study(model, design, rng, study); },
      [&] { return fit_logistic(study.view()); });
  return summary;
}

}  // namespace gxeplan
