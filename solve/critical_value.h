#pragma once
// The critical value of the interaction test for a two-sided level.

namespace gxeplan {

// The calculator's level.
inline constexpr double kDefaultAlpha = 0.05;

// The upper alpha/2 quantile of the standard normal distribution, for 0 < alpha < 1.
// Returns false, leaving z alone, when alpha is outside (0, 1) or so small that the
// quantile overflows.
bool critical_value(double alpha, double& z);

}  // namespace gxeplan
