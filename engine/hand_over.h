#pragma once
// The step from the entered study to the engine: the total sample size of a number of
// cases, the 100 cases a sample-size search starts from, and the start values of an
// evaluation or a search. Every caller (the dialogue, the solves, the tests and the
// benchmarks) starts the engine through these, so the start is written once.

#include <cstdint>

#include "engine/state/engine_state.h"
#include "engine/state/study_input.h"

namespace gxeplan {

// The number of cases a sample-size search starts from, preset before the entries.
inline constexpr std::int32_t kPresetCases = 100;

// Cases plus controls for ncases cases and c controls per case: c + 1 is formed first and
// then multiplied by the cases, the order the results are reproduced in bit for bit.
inline double total_sample_size(double c, double ncases) { return (c + 1.0) * ncases; }

// The hand-over after the entries: ntot from the study's cases (the entered number in
// power mode, kPresetCases in sample-size mode), the cases cleared, powerprev = power0 so
// that a search's first step is the ratio step, and the cell model built. The controls
// are left as they are: the sample-size mode presets them to 0 before the entries.
void hand_over(StudyInput& study, EngineState& engine);

// The start of a sample-size search from the total ntot with the hand-over's values: no
// cases or controls yet, powerprev = power0, the cell model built.
void start_search(StudyInput& study, EngineState& engine, double ntot);

}  // namespace gxeplan
