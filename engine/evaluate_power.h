#pragma once

#include "engine/state/engine_state.h"

namespace gxeplan {

// One evaluation at the total sample size ntot: the expected counts of both models,
// their information matrices, the variances and the power. The results are those of
// expected_counts, information_matrix and interaction_power run in turn, bit for bit.
// Returns power_computable(values).
bool evaluate_power(const CellModel& model, double zalpha, double ntot, ExpectedCounts& counts,
                    PowerValues& values);

}  // namespace gxeplan
