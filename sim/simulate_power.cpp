// Monte Carlo power of the interaction test.

#include "sim/simulate_power.h"

#include <cmath>

#include "engine/evaluate_power.h"
#include "sim/logistic_fit.h"

namespace gxeplan {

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

  // Welford's running mean and sum of squared deviations: no cancellation between the
  // sum of squares and the squared sum, whatever the number of studies.
  double mean = 0.0;
  double squares = 0.0;
  GroupedCounts study;
  for (std::int32_t s = 0; s < nstudies; ++s) {
    if (!draw_study(model, design, rng, study)) return summary;
    const FitSummary fit = fit_logistic(study, levels);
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
  return summary;
}

}  // namespace gxeplan
