#pragma once
// The bivariate standard normal distribution: its upper orthant and rectangles, for the
// joint power of a screening statistic and a test of the interaction, and for the
// quantiles of an exposure cut from a measure with error (engine/design/observed_model.h).

namespace gxeplan {

// P(X > h, Y > k) for standard normal X and Y of correlation r, -1 <= r <= 1; h and k
// may be infinite. Never fails; a result outside [0, 1] by rounding is clamped.
double bivariate_upper(double h, double k, double r);

// P(a1 < X < b1, a2 < Y < b2), the bounds possibly infinite, by inclusion and exclusion
// of upper orthants; 0 for an empty rectangle.
double bivariate_rectangle(double a1, double b1, double a2, double b2, double r);

// P(Z > z) and P(Z < z) by the calculator's normal tails (engine/normal_tail.h): within
// 1.4e-16 absolute, the same bits on every platform.
double normal_upper(double z);
double normal_lower(double z);

// The standard normal quantile of p, 0.01 <= p <= 0.99 (the cut points of quantiles):
// Newton's method on the tails of cumnorm (engine/normal_tail.h), to the spacing of
// doubles.
double normal_quantile(double p);

}  // namespace gxeplan
