#pragma once

#include "engine/state/engine_state.h"
#include "engine/state/study_input.h"

namespace gxeplan {

// Turns a validated study description (k a whole number in 2..kMaxLevels, 0 < probg < 1,
// c > 0, odds ratios > 0) into the per-step log odds ratios, the control distribution,
// the design matrix and the case weights of both models.
void build_cell_model(const StudyInput& study, CellModel& model);

}  // namespace gxeplan
