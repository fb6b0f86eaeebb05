#pragma once
// The critical value of the interaction test for a two-sided level.

namespace gxeplan {

// The calculator's level.
inline constexpr double kDefaultAlpha = 0.05;

// The upper alpha/2 quantile of the standard normal distribution, for 0 < alpha < 1.
// Returns false, leaving z alone, when alpha is outside (0, 1) or so small that the
// quantile overflows.
bool critical_value(double alpha, double& z);

// The same quantile in double precision throughout (Boost.Math's policy without promotion
// to long double): a few ulps, as the other, but the same bits on every platform, where
// the long double of x86 (80 bits) and of the page's WebAssembly (128 bits) round the
// other's last bit apart. For the many levels of a scan's step 2, which no calculator's
// figure fixes.
bool portable_critical_value(double alpha, double& z);

}  // namespace gxeplan
