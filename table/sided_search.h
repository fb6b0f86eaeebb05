#pragma once
// The calculator's sample-size search over a power with one or both rejection regions.

#include "engine/sample_size_search.h"
#include "engine/state/engine_state.h"
#include "engine/state/study_input.h"
#include "table/two_sided_power.h"

namespace gxeplan::table {

// search_sample_size step for step, with its entry values, rounding, guards and summary,
// each evaluation made by evaluate_sided_power(sides, ...). With Sides::one it gives the
// engine's results bit for bit.
SearchSummary search_sample_size_sided(Sides sides, StudyInput& study, EngineState& state);

}  // namespace gxeplan::table
