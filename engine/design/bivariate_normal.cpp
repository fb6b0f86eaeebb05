// Genz's bivariate normal upper orthant probability (his Fortran BVNU of TVPACK, in this
// file's words), and the normal quantile by Newton's method.
//
// For |r| < 0.925: P = Φ(-h)·Φ(-k) + (1/2π)·∫_0^asin(r) exp(-(h² + k² - 2hk·sin t)/(2cos² t)) dt,
// Plackett's integral in t = asin of the correlation, by Gauss-Legendre on [0, asin r].
// Beyond, the integrand peaks near |r| = 1: the substitution x² = 1 - r'² and the first
// terms of the series of the integrand about x = 0 are integrated in closed form, and the
// rest, smooth, by the 20-point rule (Genz 2004, section 2.2).
//
// The nodes and weights are Gauss-Legendre's on [-1, 1], the positive half of each rule
// (numpy.polynomial.legendre.leggauss, printed to 17 digits).

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "engine/design/bivariate_normal.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/normal_tail.h"
#include "engine/portable_math.h"

namespace gxeplan {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// clang-format off
constexpr double kNodes6[] = {0.932469514203152, 0.6612093864662645, 0.23861918608319693};
constexpr double kWeights6[] = {0.17132449237916975, 0.36076157304813894, 0.46791393457269137};
constexpr double kNodes12[] = {0.9815606342467192, 0.9041172563704748, 0.7699026741943047,
                               0.5873179542866175, 0.3678314989981802, 0.1252334085114689};
constexpr double kWeights12[] = {0.04717533638651202, 0.10693932599531888, 0.1600783285433461,
                                 0.20316742672306565, 0.23349253653835464, 0.2491470458134027};
constexpr double kNodes20[] = {0.9931285991850949, 0.9639719272779138, 0.9122344282513258,
                               0.8391169718222188, 0.7463319064601508, 0.636053680726515,
                               0.5108670019508271, 0.37370608871541955, 0.2277858511416451,
                               0.07652652113349734};
constexpr double kWeights20[] = {0.017614007139153273, 0.04060142980038622, 0.06267204833410944,
                                 0.08327674157670467, 0.10193011981724026, 0.11819453196151825,
                                 0.13168863844917653, 0.14209610931838187, 0.14917298647260366,
                                 0.15275338713072578};
// clang-format on

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Genz's bounds: below 0.3 six points reach the precision of doubles, below 0.75 twelve,
// and twenty beyond.
constexpr double kSixPoints = 0.3;
constexpr double kTwelvePoints = 0.75;
// From here on the series about |r| = 1 (Genz 2004, section 2.2).
constexpr double kNearOne = 0.925;
// An exponent below this is an exp below 1e-69, far under the precision of the sum.
constexpr double kNegligibleExponent = -160.0;

double lower_tail(double z) {
  double lower = 0.0, upper = 0.0, density = 0.0;
  cumnorm(z, lower, upper, density);
  return lower;
}

}  // namespace

double bivariate_upper(double h, double k, double r) {
  const double* x = kNodes20;
  const double* w = kWeights20;
  int points = 10;
  if (std::fabs(r) < kSixPoints) {
    x = kNodes6;
    w = kWeights6;
    points = 3;
  } else if (std::fabs(r) < kTwelvePoints) {
    x = kNodes12;
    w = kWeights12;
    points = 6;
  }
  double hk = h * k;
  double bvn = 0.0;
  if (std::fabs(r) < kNearOne) {
    const double hs = (h * h + k * k) / 2.0;
    const double asr = asin_portable(r);
    for (int i = 0; i < points; ++i) {
      for (const double sign : {-1.0, 1.0}) {
        const double sn = sin_portable(asr * (sign * x[i] + 1.0) / 2.0);
        bvn += w[i] * std::exp((sn * hk - hs) / (1.0 - sn * sn));
      }
    }
    return bvn * asr / (2.0 * kTwoPi) + lower_tail(-h) * lower_tail(-k);
  }
  if (r < 0.0) {
    k = -k;
    hk = -hk;
  }
  if (std::fabs(r) < 1.0) {
    const double as = (1.0 - r) * (1.0 + r);
    double a = std::sqrt(as);
    const double bs = (h - k) * (h - k);
    const double c = (4.0 - hk) / 8.0;
    const double d = (12.0 - hk) / 16.0;
    bvn = a * std::exp(-(bs / as + hk) / 2.0) *
          (1.0 - c * (bs - as) * (1.0 - d * bs / 5.0) / 3.0 + c * d * as * as / 5.0);
    if (hk > kNegligibleExponent) {
      const double b = std::sqrt(bs);
      bvn -= std::exp(-hk / 2.0) * std::sqrt(kTwoPi) * lower_tail(-b / a) * b *
             (1.0 - c * bs * (1.0 - d * bs / 5.0) / 3.0);
    }
    a /= 2.0;
    for (int i = 0; i < points; ++i) {
      for (const double sign : {-1.0, 1.0}) {
        const double xs = (a * (sign * x[i] + 1.0)) * (a * (sign * x[i] + 1.0));
        const double rs = std::sqrt(1.0 - xs);
        const double exponent = -(bs / xs + hk) / 2.0;
        if (exponent > kNegligibleExponent) {
          bvn += a * w[i] * std::exp(exponent) *
                 (std::exp(-hk * xs / (2.0 * (1.0 + rs) * (1.0 + rs))) / rs -
                  (1.0 + c * xs * (1.0 + d * xs)));
        }
      }
    }
    bvn = -bvn / kTwoPi;
  }
  if (r > 0.0) return bvn + lower_tail(-std::max(h, k));
  bvn = -bvn;
  if (k > h) bvn += h < 0.0 ? lower_tail(k) - lower_tail(h) : lower_tail(-h) - lower_tail(-k);
  return bvn;
}

double normal_quantile(double p) {
  // From the logistic's quantile scaled to the normal's slope at 0 (sqrt(pi/8) =
  // 0.6267), Newton's steps on the tail nearer p, whose difference keeps its digits
  // (1 - p is exact for p >= 1/2); past the first two, a step that no longer shrinks is at
  // the spacing of doubles. For the quantiles' p = m/k from 0.01 to 0.99, six steps.
  double z = std::log(p / (1.0 - p)) * 0.6266570686577501;
  constexpr int kMostSteps = 60;
  double previous = kInfinity;
  for (int n = 0; n < kMostSteps; ++n) {
    double lower = 0.0, upper = 0.0, density = 0.0;
    cumnorm(z, lower, upper, density);
    if (!(density > 0.0)) break;
    const double step = p < 0.5 ? (lower - p) / density : ((1.0 - p) - upper) / density;
    if (n >= 2 && !(std::fabs(step) < previous)) break;
    previous = std::fabs(step);
    z -= step;
    if (previous == 0.0) break;
  }
  return z;
}

}  // namespace gxeplan
