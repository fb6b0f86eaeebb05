#pragma once

#include "engine/state/engine_state.h"

namespace gxeplan {

// Expected cases, controls and totals per cell of both models, and their intercepts,
// for the total sample size ntot.
void expected_counts(const CellModel& model, double ntot, ExpectedCounts& counts);

}  // namespace gxeplan
