#pragma once

#include "engine/state/engine_state.h"

namespace gxeplan {

// Expected Fisher information of the logistic model with intercept alpha and
// interaction coefficient bint over the cell totals tot.
InfoMatrix information_matrix(const CellModel& model, const CellTable& tot, double alpha,
                              double bint);

}  // namespace gxeplan
