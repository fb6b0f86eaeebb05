#pragma once
// One simulated case-control study: the numbers of cases and controls drawn into the 2·k
// cells of a built cell model.

#include <cstdint>
#include <optional>
#include <random>

#include "engine/design/design_model.h"
#include "engine/state/engine_state.h"
#include "sim/samplers.h"

namespace gxeplan {

// The fixed numbers of cases and controls of a simulated design, each at most
// kMaxBinomialTrials: 64-bit, since c·ncases controls of a table's row may pass 2^31.
struct StudyDesign {
  std::int64_t ncases = 0;
  std::int64_t ncontrols = 0;
};

// The controls of a design with c controls per case: the integer part of c·ncases. Empty
// when ncases is negative, c is negative or not a number, or the count exceeds
// kMaxBinomialTrials.
std::optional<std::int64_t> controls_for_cases(double c, std::int64_t ncases);

// Cases and controls per cell (j, i), j the genotype level and i the exposure level. A
// draw holds whole numbers; the fit also takes real-valued counts such as expected ones.
struct GroupedCounts {
  CellTable cases{};
  CellTable controls{};
};

// The number of exposure levels of a model whose k is a whole number in 2..kMaxLevels,
// otherwise 0.
int simulated_levels(double k);

// Draws one study of design into counts: the cases multinomial over the case shares
// wcase1(j, i)/swcase1 of the alternative model, then the controls multinomial over
// pe(i)·pg(j). Each multinomial is a run of binomials, each cell's count drawn given
// the subjects left and the share of the remaining cells, cells taken j outside and
// i inside; the last cell takes what is left, so the counts sum to the design exactly.
// Returns false, and draws nothing, when the design has no case or no control, or the
// model has no valid k or weights that are negative, not finite or all zero.
// For one sequence of the generator the draw is always the same, with any standard
// library (sim/samplers.h).
bool draw_study(const CellModel& model, const StudyDesign& design, std::mt19937_64& rng,
                GroupedCounts& counts);

}  // namespace gxeplan
