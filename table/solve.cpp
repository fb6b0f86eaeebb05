/*
 * Solves one design row for one of three unknowns: the power at a given number of cases, the
 * numbers of cases and controls for a target power, or the interaction ratio detectable with given
 * cases. Each solver copies the row into a StudyInput, builds the cell model from it and has the
 * engine evaluate the power, once or inside a search. The working state is local to each call, so
 * nothing carries over from one row to the next. The status in the RowResult tells whether the
 * solved figures were filled in.
 */
#include "table/solve.h"

#include <boost/math/tools/toms748_solve.hpp>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "engine/cell_model.h"
#include "engine/sample_size_search.h"
#include "engine/sparse_cell_check.h"
#include "engine/state/study_input.h"
#include "table/sided_search.h"

namespace gxeplan::table {
namespace {

// ncontrols is not taken from the row; the sample-size solve, whose search reads it, sets it
// itself.
StudyInput study_of(const DesignRow& row, char ans) {
  StudyInput study;
  study.ans = ans;
  study.k = row.k;
  study.probg = row.probg;
  study.c = row.c;
  study.ncases = row.ncases;
  study.oretb = row.oretb;
  study.orgtb = row.orgtb;
  study.orintb = row.orintb;
  study.power0 = row.power0;
  return study;
}

RowStatus status_of(SearchStatus status) {
  switch (status) {
    case SearchStatus::converged:
      return RowStatus::ok;
    case SearchStatus::unreachable:
      return RowStatus::unreachable;
    case SearchStatus::too_large:
      return RowStatus::too_large;
    case SearchStatus::not_computable:
      break;
  }
  return RowStatus::not_computable;
}

// The power at a given number of cases as a function of log ROR, each call building the
// cell model afresh for ROR = exp(log ROR).
class PowerAtRor {
 public:
  // The total is fixed for the object's life, so only the ratio moves the power: c = 2 with 500
  // cases gives 1500.
  PowerAtRor(const DesignRow& row, double zalpha, Sides sides)
      : study_(study_of(row, 'p')),
        sides_(sides),
        ntot_((row.c + 1.0) * row.ncases) {
    state_.zalpha = zalpha;
  }

  // False when the variances at this ROR cannot be trusted.
  bool evaluate(double log_ror) {
    // Working on the log scale keeps the ratio positive whatever the step; 0 stands for a ratio of
    // 1.
    study_.orintb = std::exp(log_ror);
    build_cell_model(study_, state_.model);
    ++evaluations_;
    return evaluate_sided_power(sides_, state_.model, state_.zalpha, ntot_, state_.counts,
                                state_.values);
  }

  // ror(), power() and sparse() describe the last evaluate(), so read them before the next call
  // and only after it returned true.
  double ror() const { return study_.orintb; }
  double power() const { return state_.values.power; }
  bool sparse() const { return sparse_cell_check(state_.model, state_.counts); }
  int evaluations() const { return evaluations_; }

 private:
  StudyInput study_;
  Sides sides_;
  double ntot_;
  EngineState state_{};
  int evaluations_ = 0;
};

}  // namespace

std::string_view status_name(RowStatus status) {
  switch (status) {
    case RowStatus::ok:
      return "ok";
    case RowStatus::not_computable:
      return "not computable";
    case RowStatus::unreachable:
      return "unreachable";
    case RowStatus::too_large:
      return "too large";
  }
  return "";
}

// The hand-over of the calculator: c + 1 is formed first, then multiplied by the cases.
RowResult solve_power(const DesignRow& row, double zalpha, Sides sides) {
  const StudyInput study = study_of(row, 'p');
  EngineState state{};
  state.zalpha = zalpha;
  state.ntot = (study.c + 1.0) * study.ncases;
  build_cell_model(study, state.model);

  RowResult result;
  result.orintb = row.orintb;
  result.ncases = row.ncases;
  result.ncontrols = row.c * row.ncases;
  result.total = state.ntot;
  result.evaluations = 1;
  if (!evaluate_sided_power(sides, state.model, state.zalpha, state.ntot, state.counts,
                            state.values)) {
    // The sizes and the evaluation count are already set here; the power is not.
    result.status = RowStatus::not_computable;
    return result;
  }
  result.power = state.values.power;
  result.sparse = sparse_cell_check(state.model, state.counts);
  return result;
}

// The start of the calculator's sample-size mode: 100 cases preset, ntot formed from
// them, then the cases and controls cleared and powerprev set to the target.
RowResult solve_sample_size(const DesignRow& row, double zalpha, Sides sides) {
  StudyInput study = study_of(row, 's');
  study.ncases = 100;
  study.ncontrols = 0;
  EngineState state{};
  state.zalpha = zalpha;
  state.ntot = (study.c + 1.0) * study.ncases;
  // Zero counts tell the search that no rounding has been done yet. It rounds at its first
  // convergence and returns at the next one; counts left at 100 would end it before any rounding.
  study.ncases = 0;
  // A previous power equal to the target makes the first step scale the total by a ratio, since
  // there is no earlier point for a slope. With target 0.8 and power 0.4 at a total of 200, the
  // next total is 400.
  state.powerprev = study.power0;
  build_cell_model(study, state.model);

  const SearchSummary summary = sides == Sides::one
                                    ? search_sample_size(study, state)
                                    : search_sample_size_sided(sides, study, state);
  RowResult result;
  result.orintb = row.orintb;
  result.status = status_of(summary.status);
  result.evaluations = summary.evaluations;
  if (result.status != RowStatus::ok) return result;
  result.ncases = study.ncases;
  result.ncontrols = study.ncontrols;
  // Widened before adding, as two 32-bit counts can sum beyond 32 bits.
  result.total = static_cast<double>(std::int64_t{study.ncases} + study.ncontrols);
  result.power = state.values.power;
  result.sparse = state.sparse;
  return result;
}

// Bracketing by doubling log ROR, then Alefeld, Potra and Shi's TOMS 748 (Boost.Math's
// tools::toms748_solve) on power(log ROR) - power0 to kRorLogTolerance. The upper end of
// the last bracket is reported: its power reaches the target, the lower end's does not.
RowResult solve_detectable_ror(const DesignRow& row, double zalpha, Sides sides) {
  RowResult result;
  result.ncases = row.ncases;
  result.ncontrols = row.c * row.ncases;
  result.total = (row.c + 1.0) * row.ncases;

  PowerAtRor power_at(row, zalpha, sides);
  const double target = row.power0;
  const double log_cap = std::log(kRorCap);
  // For an ok status the power is evaluated once more at the reported ratio, because the root
  // finder's last call may have been at another point. Other statuses ignore log_ror and leave the
  // ratio and power unset.
  auto finish = [&](RowStatus status, double log_ror) {
    result.status = status;
    if (status == RowStatus::ok) {
      if (!power_at.evaluate(log_ror)) {
        result.status = RowStatus::not_computable;
      } else {
        result.orintb = power_at.ror();
        result.power = power_at.power();
        result.sparse = power_at.sparse();
      }
    }
    result.evaluations = power_at.evaluations();
    return result;
  };

  if (!power_at.evaluate(0.0)) return finish(RowStatus::not_computable, 0.0);
  double lo = 0.0;
  double power_lo = power_at.power();
  // The target is already met at a ratio of 1, so that is the answer and no bracket is sought.
  if (power_lo >= target) return finish(RowStatus::ok, 0.0);
  double hi = kRorLogStart;
  double power_hi = 0.0;
  for (;;) {
    if (!power_at.evaluate(hi)) return finish(RowStatus::not_computable, 0.0);
    power_hi = power_at.power();
    if (power_hi >= target) break;
    // The exact comparison works because fmin returns log_cap itself once doubling passes it, so
    // the cap is tried before giving up.
    if (hi == log_cap) return finish(RowStatus::unreachable, 0.0);
    // lo only takes points whose power fell short, so the target stays between power_lo and
    // power_hi.
    lo = hi;
    power_lo = power_hi;
    hi = std::fmin(2.0 * hi, log_cap);
  }
  if (power_hi == target) return finish(RowStatus::ok, hi);

  struct NotComputable {};
  auto excess = [&](double log_ror) {
    // The root finder expects a plain number back, so a failed evaluation leaves through it as an
    // exception.
    if (!power_at.evaluate(log_ror)) throw NotComputable{};
    return power_at.power() - target;
  };
  auto close_enough = [](double a, double b) { return std::fabs(b - a) <= kRorLogTolerance; };
  // A copy, since Boost overwrites this argument with the count it used.
  std::uintmax_t iterations = kRorMaxIterations;
  std::pair<double, double> bracket{lo, hi};
  try {
    // Passing the excess already known at both ends saves evaluating them again.
    bracket = boost::math::tools::toms748_solve(excess, lo, hi, power_lo - target,
                                                power_hi - target, close_enough, iterations);
  } catch (const NotComputable&) {
    return finish(RowStatus::not_computable, 0.0);
  } catch (const std::exception&) {
    // Boost's evaluation_error; the bracket is known to change sign, so not expected.
    return finish(RowStatus::not_computable, 0.0);
  }
  return finish(RowStatus::ok, bracket.second);
}

RowResult solve_row(const DesignRow& row, const SolveSettings& settings) {
  switch (settings.solve) {
    case Solve::power:
      return solve_power(row, settings.zalpha, settings.sides);
    case Solve::sample_size:
      return solve_sample_size(row, settings.zalpha, settings.sides);
    case Solve::detectable_ror:
      break;
  }
  return solve_detectable_ror(row, settings.zalpha, settings.sides);
}

}  // namespace gxeplan::table
