// Draws of simulated case-control studies by sequential conditional binomials.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "sim/simulated_study.h"

#include <cmath>

#include "sim/samplers.h"

namespace gxeplan {
namespace {

// Weights of the 2·K cells in the order j outside, i inside.
struct CellWeights {
  double w[kMaxCells];
  int cells = 0;
};

bool weights_usable(const CellWeights& weights) {
  double sum = 0.0;
  for (int m = 0; m < weights.cells; ++m) {
    if (!std::isfinite(weights.w[m]) || weights.w[m] < 0.0) return false;
    sum += weights.w[m];
  }
  return std::isfinite(sum) && sum > 0.0;
}

}  // namespace

std::optional<std::int64_t> controls_for_cases(double c, std::int64_t ncases) {
  if (ncases < 0 || !(c >= 0.0)) return std::nullopt;
  const double controls = c * static_cast<double>(ncases);
  // The bound, 2^53, is exact in double, so a product at most it truncates into range.
  if (!(controls <= static_cast<double>(kMaxBinomialTrials))) return std::nullopt;
  return static_cast<std::int64_t>(controls);
}

int simulated_levels(double k) {
  if (!(k >= 2.0 && k <= static_cast<double>(kMaxLevels)) || k != std::trunc(k)) return 0;
  return static_cast<int>(k);
}

bool draw_study(const CellModel& model, const StudyDesign& design, std::mt19937_64& rng,
                GroupedCounts& counts) {
  const int levels = simulated_levels(model.k);
  if (levels == 0 || design.ncases < 1 || design.ncontrols < 1) return false;

  CellWeights case_weights;
  CellWeights control_weights;
  case_weights.cells = control_weights.cells = 2 * levels;
  for (int j = 1; j <= 2; ++j) {
    for (int i = 1; i <= levels; ++i) {
      const int m = (j - 1) * levels + (i - 1);
      case_weights.w[m] = model.wcase1(j, i);
      control_weights.w[m] = model.pe(i) * model.pg(j);
    }
  }
  if (!weights_usable(case_weights) || !weights_usable(control_weights)) return false;

  double cases[kMaxCells];
  double controls[kMaxCells];
  multinomial(case_weights.w, case_weights.cells, design.ncases, rng, cases);
  multinomial(control_weights.w, control_weights.cells, design.ncontrols, rng, controls);
  for (int j = 1; j <= 2; ++j) {
    for (int i = 1; i <= levels; ++i) {
      const int m = (j - 1) * levels + (i - 1);
      counts.cases(j, i) = cases[m];
      counts.controls(j, i) = controls[m];
    }
  }
  return true;
}

}  // namespace gxeplan
