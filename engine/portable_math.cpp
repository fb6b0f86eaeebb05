// Elementary functions from arithmetic and the square root (see the header).

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "engine/portable_math.h"

#include <array>
#include <cmath>
#include <numbers>

namespace gxeplan {
namespace {

// The sine's series ends at x^27: the next term, 1.6^29/29!, is 1e-25.
constexpr int kSineTerms = 13;
constexpr double kWidestSine = 1.6;

// asin's Taylor coefficients (2n)!/(4^n·(n!)²·(2n + 1)), by their ratio: each the one
// before times (2n - 1)²/((2n)(2n + 1)). 30 terms: at 1/2 the next is below 1e-19.
constexpr int kAsinTerms = 30;
constexpr std::array<double, kAsinTerms> kAsinCoefficients = [] {
  std::array<double, kAsinTerms> c{};
  double binomial = 1.0;  // (2n)!/(4^n·(n!)²)
  for (int n = 0; n < kAsinTerms; ++n) {
    if (n > 0) binomial *= (2.0 * n - 1.0) / (2.0 * n);
    c[static_cast<std::size_t>(n)] = binomial / (2.0 * n + 1.0);
  }
  return c;
}();

double asin_series(double x) {
  const double y = x * x;
  double p = kAsinCoefficients[kAsinTerms - 1];
  for (int n = kAsinTerms - 2; n >= 0; --n)
    p = p * y + kAsinCoefficients[static_cast<std::size_t>(n)];
  return x * p;
}

}  // namespace

double portable_sin(double x) {
  if (!(std::fabs(x) <= kWidestSine)) return std::nan("");
  // Horner's form of 1 - x²/(2·3)·(1 - x²/(4·5)·(1 - ...)).
  const double y = x * x;
  double s = 1.0;
  for (int n = kSineTerms; n >= 1; --n) s = 1.0 - y * s / ((2.0 * n) * (2.0 * n + 1.0));
  return x * s;
}

double portable_asin(double x) {
  const double a = std::fabs(x);
  if (!(a <= 1.0)) return std::nan("");
  const double r = a <= 0.5
                       ? asin_series(a)
                       : std::numbers::pi / 2.0 - 2.0 * asin_series(std::sqrt((1.0 - a) / 2.0));
  return x < 0.0 ? -r : r;
}

}  // namespace gxeplan
