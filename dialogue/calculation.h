#pragma once
// The calculation loop: the mode question, the entries with their checks, the hand-over
// to the engine, the report and the another-calculation question.

#include "dialogue/console/console.h"
#include "engine/state/engine_state.h"
#include "engine/state/study_input.h"

namespace gxeplan {

// Largest number of exposure quantiles accepted at the entry: the engine's tables.
inline constexpr double kMaxQuantiles = kMaxLevels;

// One calculation, from the mode question to the report.
void run_calculation(Console& con, StudyInput& study, EngineState& engine);

// The another-calculation question; true when the answer starts with y or Y. again keeps
// its value when the answer is null.
bool another_calculation(Console& con, char& again);

}  // namespace gxeplan
