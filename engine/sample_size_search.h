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

// The power of one study as a function of its total sample size, as a search sees it:
// the calculator's cell model, or the cells of another design, with the test and the
// rejection regions of the search.
class PowerCurve {
 public:
  // The power at ntot; false when its variances cannot be trusted.
  virtual bool evaluate(double ntot) = 0;
  // The power of the last evaluation.
  virtual double power() const = 0;
  // The sparse-cell check on the expected counts of the last evaluation.
  virtual bool sparse() const = 0;

 protected:
  ~PowerCurve() = default;
};

// The state of the secant search between its steps.
struct SecantState {
  double ntot = 0.0;       // total of the next evaluation
  double powerprev = 0.0;  // power of the previous evaluated point
  double ntotprev = 0.0;   // total of the previous evaluated point
  double ntotnew = 0.0;    // total computed by the last step
  double slope = 0.0;      // slope of the last secant step
};

// What a search leaves: the rounded sizes (written at the rounding) and the sparse-cell
// check of its last convergence.
struct SearchResult {
  std::int32_t ncases = 0;
  std::int32_t ncontrols = 0;
  bool sparse = false;
};

// The secant search on the total sample size for the target power0 with c controls per
// case, the one rounding to whole numbers of cases and controls, and the resumed search,
// from the start in state: ntot the first total and powerprev = power0, so that the first
// step is the ratio step. The power of the search's last evaluation is curve.power().
SearchSummary search_sample_size(double power0, double c, SecantState& state, PowerCurve& curve,
                                 SearchResult& result);

// The same search on the calculator's engine state, from the start that start_search (or
// the calculator's hand_over) sets: state.ntot the first total, state.powerprev =
// study.power0, state.model built. Writes study.ncases and study.ncontrols at the
// rounding, and state.counts, state.values and state.sparse as the search leaves them.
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
