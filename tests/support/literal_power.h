#pragma once
// The evaluation of the power composed literally from its parts, as the reference for the
// fast evaluate_power.

#include "engine/state/engine_state.h"

namespace gxeplan {

// expected_counts, information_matrix for the alternative and then the null model, and
// interaction_power; returns power_computable.
bool literal_evaluate_power(const CellModel& model, double zalpha, double ntot,
                            ExpectedCounts& counts, PowerValues& values);

}  // namespace gxeplan
