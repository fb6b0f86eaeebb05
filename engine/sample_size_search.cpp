// The secant search on the total sample size, the one rounding to whole numbers of cases
// and controls, and the resumed search.
//
// Guards added to the plain search, which loops for ever or divides by zero when power0
// cannot be reached: a cap of kMaxEvaluations evaluations; a total that is about to be
// evaluated or rounded and is not finite and positive ends the search; so does an
// evaluation whose variances cannot be trusted, and a rounded size beyond the signed
// 32-bit counts. A search that converges without them, evaluating and rounding positive
// totals only and every power computable, gives the same results with them: the guards
// test only values the plain search goes on to use, so the step taken after the second
// convergence, whose divisor may be zero, is never looked at.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "engine/sample_size_search.h"

#include <cmath>
#include <cstdint>

#include "engine/sparse_cell_check.h"

namespace gxeplan {
namespace {

constexpr double kInt32Max = static_cast<double>(kMaxCount);

bool usable_total(double ntot) { return std::isfinite(ntot) && ntot > 0.0; }

}  // namespace

// The 1 is added as an integer, so that a whole quotient also gains a case (exactly 25
// gives 26: not the ceiling), and the controls are truncated, not rounded. Every double is
// tested against the signed 32-bit range before it is converted.
bool round_sample_sizes(double ntotnew, double c, std::int32_t& ncases, std::int32_t& ncontrols) {
  const double quotient = std::trunc(ntotnew / (c + 1.0));
  if (!(quotient >= 0.0) || quotient + 1.0 > kInt32Max) return false;
  const std::int32_t cases = static_cast<std::int32_t>(quotient) + 1;
  const double controls = std::trunc(cases * c);
  if (!(controls >= 0.0) || controls > kInt32Max) return false;
  const std::int32_t ctls = static_cast<std::int32_t>(controls);
  // The sum of two 32-bit counts is exact as a double.
  if (static_cast<double>(static_cast<std::int64_t>(cases) + static_cast<std::int64_t>(ctls)) >
      kInt32Max) {
    return false;
  }
  ncases = cases;
  ncontrols = ctls;
  return true;
}

// The steps keep the order of the secant search (the quotient of the ratio step first,
// the reciprocal of the slope first and ntotprev added last) for bit-exact results.
SearchSummary search_sample_size(double power0, double c, SecantState& state, PowerCurve& curve,
                                 SearchResult& result) {
  SearchSummary summary;
  // The one rounding of the search has been made: from then on a convergence ends it.
  bool rounded = false;
  for (;;) {
    if (!usable_total(state.ntot) || summary.evaluations >= kMaxEvaluations) {
      summary.status = SearchStatus::unreachable;
      return summary;
    }
    ++summary.evaluations;
    if (!curve.evaluate(state.ntot)) {
      summary.status = SearchStatus::not_computable;
      return summary;
    }
    const double power = curve.power();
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

    result.sparse = curve.sparse();
    if (rounded) {
      summary.status = SearchStatus::converged;
      return summary;
    }
    if (!usable_total(state.ntotnew)) {
      summary.status = SearchStatus::unreachable;
      return summary;
    }
    if (!round_sample_sizes(state.ntotnew, c, result.ncases, result.ncontrols)) {
      summary.status = SearchStatus::too_large;
      return summary;
    }
    rounded = true;
    state.ntot = static_cast<double>(result.ncases + result.ncontrols);
  }
}

namespace {

// The calculator's evaluation on its engine state.
class CalculatorCurve final : public PowerCurve {
 public:
  CalculatorCurve(EngineState& state, PowerEvaluation evaluation)
      : state_(state), evaluate_(evaluation) {}
  bool evaluate(double ntot) override {
    return evaluate_(state_.model, state_.zalpha, ntot, state_.counts, state_.values);
  }
  double power() const override { return state_.values.power; }
  bool sparse() const override { return sparse_cell_check(state_.model, state_.counts); }

 private:
  EngineState& state_;
  PowerEvaluation evaluate_;
};

}  // namespace

SearchSummary search_sample_size(StudyInput& study, EngineState& state, PowerEvaluation evaluate) {
  SecantState secant{state.ntot, state.powerprev, state.ntotprev, state.ntotnew, state.slope};
  SearchResult result{study.ncases, study.ncontrols, state.sparse};
  CalculatorCurve curve(state, evaluate);
  const SearchSummary summary = search_sample_size(study.power0, study.c, secant, curve, result);
  state.ntot = secant.ntot;
  state.powerprev = secant.powerprev;
  state.ntotprev = secant.ntotprev;
  state.ntotnew = secant.ntotnew;
  state.slope = secant.slope;
  study.ncases = result.ncases;
  study.ncontrols = result.ncontrols;
  state.sparse = result.sparse;
  return summary;
}

}  // namespace gxeplan
