#pragma once
// The standard bivariate normal distribution: what misclassifies the quantiles of an
// exposure cut from a measure with error (engine/design/observed_model.h).

namespace gxeplan {

// P(X > h, Y > k) for standard normal X and Y of correlation r, -1 < r < 1: Genz's
// method (A. Genz, "Numerical computation of rectangular bivariate and trivariate normal
// and t probabilities", Statistics and Computing 14, 2004, 251-260; after Drezner and
// Wesolowsky, J. Statist. Comput. Simul. 35, 1990), Gauss-Legendre rules of 6, 12 or 20
// points on Plackett's integral over the correlation for |r| < 0.925, and on the
// integral of the series about |r| = 1 beyond. Absolute error below 1e-15 (Genz's
// figure; the tests check it against 30-digit quadrature).
double bivariate_upper(double h, double k, double r);

// The standard normal quantile of p, 0.01 <= p <= 0.99 (the cut points of quantiles):
// Newton's method on the tails of cumnorm (engine/normal_tail.h), to the spacing of
// doubles.
double normal_quantile(double p);

}  // namespace gxeplan
