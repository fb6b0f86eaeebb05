#pragma once

#include "engine/state/engine_state.h"

namespace gxeplan {

// Expected count below which a cell makes the result doubtful.
inline constexpr double kSparseThreshold = 5.0;

// True when some expected count of cases or controls, in either model, in any of the
// 2·k cells is below kSparseThreshold. The totals are not tested.
bool sparse_cell_check(const CellModel& model, const ExpectedCounts& counts);

}  // namespace gxeplan
