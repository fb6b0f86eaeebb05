#pragma once
// The standard normal's tails to a few ulps in relative terms, far into the tails where a
// genome-wide level lies, with the same bits on every face.

namespace gxeplan {

// P(Z > z) and P(Z <= z).
double precise_upper_normal(double z);
double precise_lower_normal(double z);

}  // namespace gxeplan
