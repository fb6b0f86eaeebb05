#pragma once
// The three solves of a quantitative trait's row (solve/solve.h chooses them by the
// outcome): the power at its subjects, the fewest subjects whose power reaches the target,
// and the smallest interaction of the tail's sign whose power reaches it.

#include "solve/quantitative_power.h"
#include "solve/solve.h"

namespace gxeplan {

// The detectable beta_ge is searched up to kBetaCap residual standard deviations, and found
// to kBetaTolerance of itself.
inline constexpr double kBetaCap = 1e6;
inline constexpr double kBetaTolerance = 1e-10;
inline constexpr int kBetaMaxIterations = 100;

// The power at row.nsubjects, with the sparse-point check there.
RowResult solve_quantitative_power(const DesignRow& row);

// The smallest whole number of subjects n, from 5 to kMaxCount, whose power reaches
// row.power0, so that n - 1 subjects do not (unless n is 5): doubling (or halving) from the
// normal approximation's n until the target is bracketed, then bisection on whole numbers.
// The power grows with n wherever the tail points the interaction's way. unreachable when
// the power at kMaxCount does not exceed the start's (an interaction of the other sign, or
// none), too_large when it still rises there.
RowResult solve_quantitative_sample_size(const DesignRow& row);

// The smallest |beta_ge| whose power at row.nsubjects reaches row.power0, of the sign the
// tail detects (negative for the lower tail, positive for the upper one and both): 0 itself
// when the power there (the size) reaches it; otherwise bracketed by doubling from one
// standard error of the estimate and found by TOMS 748 to kBetaTolerance; unreachable when
// no |beta_ge| up to kBetaCap·sigma reaches the target.
RowResult solve_quantitative_detectable(const DesignRow& row);

RowResult solve_quantitative_row(const DesignRow& row, Solve solve);

}  // namespace gxeplan
