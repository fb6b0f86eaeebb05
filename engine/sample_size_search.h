#pragma once

#include <cstdint>

#include "engine/evaluate_power.h"
#include "engine/state/engine_state.h"
#include "engine/state/study_input.h"

namespace gxeplan {

// Largest difference between the power reached and the power to be achieved.
inline constexpr double kSearchTolerance = 1e-8;
// No search makes more evaluations than this, both phases together.
inline constexpr int kMaxEvaluations = 1000;

enum class SearchStatus {
  converged,       // ncases and ncontrols hold the rounded sizes, values.power the last power
  unreachable,     // the power to be achieved cannot be reached with these values
  too_large,       // the sample size does not fit the signed 32-bit counts
  not_computable,  // an evaluation gave a variance that cannot be trusted
};

struct SearchSummary {
  SearchStatus status = SearchStatus::unreachable;
  int evaluations = 0;
};

// The secant search on the total sample size, the one rounding to whole numbers of cases
// and controls, and the resumed search, from the start that start_search (or the
// calculator's hand_over) sets: state.ntot the first total, state.powerprev =
// study.power0, state.model built. Writes study.ncases and study.ncontrols at the
// rounding, and state.counts, state.values and state.sparse at every evaluation.
//
// evaluate makes each evaluation: evaluate_power, or one with its contract (values.power
// and the counts at ntot, the result of power_computable), such as a power that counts
// both rejection regions.
using PowerEvaluation = bool (*)(const CellModel& model, double zalpha, double ntot,
                                 ExpectedCounts& counts, PowerValues& values);
SearchSummary search_sample_size(StudyInput& study, EngineState& state,
                                 PowerEvaluation evaluate = evaluate_power);

// The one rounding of a converged total ntotnew > 0: ncases = trunc(ntotnew/(c + 1)) + 1
// and ncontrols = trunc(ncases·c). False, with both left unchanged, when either or their
// sum would leave the signed 32-bit range (or the quotient is not a number >= 0).
bool round_sample_sizes(double ntotnew, double c, std::int32_t& ncases, std::int32_t& ncontrols);

}  // namespace gxeplan
