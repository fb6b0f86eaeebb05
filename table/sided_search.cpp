// A copy of the engine's search in which only the evaluation changes. The steps keep the
// engine's order (the quotient of the ratio step first, the reciprocal of the slope first
// and ntotprev added last) and its guards: a cap of kMaxEvaluations evaluations, a total
// about to be evaluated or rounded that is not finite and positive, an evaluation whose
// variances cannot be trusted, and a rounded size beyond the signed 32-bit counts.

#include "table/sided_search.h"

#include <cmath>
#include <cstdint>

#include "engine/sparse_cell_check.h"

namespace gxeplan::table {
namespace {

bool usable_total(double ntot) { return std::isfinite(ntot) && ntot > 0.0; }

}  // namespace

SearchSummary search_sample_size_sided(Sides sides, StudyInput& study, EngineState& state) {
  SearchSummary summary;
  const double power0 = study.power0;
  for (;;) {
    if (!usable_total(state.ntot) || summary.evaluations >= kMaxEvaluations) {
      summary.status = SearchStatus::unreachable;
      return summary;
    }
    ++summary.evaluations;
    if (!evaluate_sided_power(sides, state.model, state.zalpha, state.ntot, state.counts,
                              state.values)) {
      summary.status = SearchStatus::not_computable;
      return summary;
    }
    const double power = state.values.power;
    if (state.powerprev == power0) {
      state.ntotnew = (power0 / power) * state.ntot;
    } else {
      state.slope = (power - state.powerprev) / (state.ntot - state.ntotprev);
      state.ntotnew = (power0 - state.powerprev) * (1.0 / state.slope) + state.ntotprev;
    }
    state.ntotprev = state.ntot;
    state.ntot = state.ntotnew;
    state.powerprev = power;
    if (!(std::fabs(state.powerprev - power0) <= kSearchTolerance)) continue;

    state.sparse = sparse_cell_check(state.model, state.counts);
    if (static_cast<std::int64_t>(study.ncases) + study.ncontrols != 0) {
      summary.status = SearchStatus::converged;
      return summary;
    }
    if (!usable_total(state.ntotnew)) {
      summary.status = SearchStatus::unreachable;
      return summary;
    }
    if (!round_sample_sizes(state.ntotnew, study.c, study.ncases, study.ncontrols)) {
      summary.status = SearchStatus::too_large;
      return summary;
    }
    state.ntot = static_cast<double>(study.ncases + study.ncontrols);
  }
}

}  // namespace gxeplan::table
