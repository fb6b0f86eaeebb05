#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "engine/design/case_only.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gxeplan {

bool has_two_level_coding(const DesignModel& model) {
  for (int m = 0; m < model.cells; ++m) {
    if (model.cell[m].x != 0.0 && model.cell[m].x != 1.0) return false;
  }
  return true;
}

double case_only_variance(const DesignModel& model, const double* cases) {
  int lowest = 0;
  int highest = 0;
  for (int m = 0; m < model.cells; ++m) {
    lowest = m == 0 ? model.cell[m].level : std::min(lowest, model.cell[m].level);
    highest = m == 0 ? model.cell[m].level : std::max(highest, model.cell[m].level);
  }
  const int levels = highest - lowest + 1;
  if (model.cells < 1 || levels > kMaxDesignCells) return std::numeric_limits<double>::quiet_NaN();
  // Cases with coding 0 and 1 at each exposure level, and the level's exposure.
  double zero[kMaxDesignCells] = {};
  double one[kMaxDesignCells] = {};
  double z[kMaxDesignCells] = {};
  for (int m = 0; m < model.cells; ++m) {
    const auto l = static_cast<std::size_t>(model.cell[m].level - lowest);
    (model.cell[m].x == 0.0 ? zero : one)[l] += cases[m];
    z[l] = model.cell[m].z;
  }
  double i00 = 0.0, i01 = 0.0, i11 = 0.0;
  for (std::size_t l = 0; l < static_cast<std::size_t>(levels); ++l) {
    const double n = zero[l] + one[l];
    if (!(n > 0.0)) continue;
    const double w = zero[l] * one[l] / n;  // n·q·(1 - q), q the share of coding 1
    i00 += w;
    i01 += w * z[l];
    i11 += w * z[l] * z[l];
  }
  return i00 / (i00 * i11 - i01 * i01);
}

}  // namespace gxeplan
