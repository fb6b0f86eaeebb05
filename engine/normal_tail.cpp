// The standard normal distribution: lower tail, upper tail and density.
//
// Method. Below |z| = 7.071 the tail beyond x = |z| is the rational approximation
// N(x)·exp(-x²/2) / D(x) of degree 6 over 7, with the coefficients of approximation 5666
// in Hart et al., Computer Approximations (1968). From 7.071 up to 37 the tail is the
// density over the continued fraction x + 1/(x + 2/(x + 3/(x + 4/(x + 0.65)))), the
// classical continued fraction of Mills' ratio cut after four partial numerators, with
// 0.65 standing in for the rest. Beyond 37 the tails are taken as exactly 0 and 1: the
// upper tail at 37 is about 5.7e-300, and exp(-x²/2) would soon underflow.
//
// Accuracy, measured against 40-digit values at 3,701 points of [0, 37] (the test's
// reference table comes from tools/normal_tail_reference.py): the absolute error of either
// tail is below 1.4e-16 everywhere. Relative to the tail computed directly, the error is
// below 1.1e-15 for |z| < 2 and grows with |z| to 1.6e-14 at 3, 5e-10 at 6 and 2.9e-9 just
// below 7.071; that is the error of the approximation with these coefficients, not of
// rounding. The continued fraction is within a relative 9e-9 from 7.071 to 9, 1.7e-11 at
// 20 and 1e-13 at 37. The switch at 7.071 is not smoothed.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "engine/normal_tail.h"

#include <cmath>

namespace gxeplan {
namespace {

// clang-format off
// Hart 5666, numerator N0..N6 and denominator D0..D7, by the power of x they multiply.
static constexpr double kNumerator[7] = {
    220.2068679123761,
    221.2135961699311,
    112.0792914978709,
    33.912866078383,
    6.37396220353165,
    0.7003830644436881,
    0.03526249659989109,
};
static constexpr double kDenominator[8] = {
    440.4137358247522,
    793.8265125199484,
    637.3336333788311,
    296.5642487796737,
    86.78073220294608,
    16.06417757920695,
    1.755667163182642,
    0.08838834764831845,
};
// clang-format on

// Beyond this |z| the tails are 0 and 1 to double precision and the density is 0.
constexpr double kOuterCutoff = 37.0;
// Where the continued fraction becomes more accurate than the rational approximation.
constexpr double kRationalCutoff = 7.071;
// sqrt(2·pi), the divisor of exp(-x²/2) in the density.
constexpr double kSqrtTwoPi = 2.506628274631001;

}  // namespace

// The operations are kept in this order, and the density is a division rather than a
// multiplication by a reciprocal, so that every result is reproduced bit for bit.
void cumnorm(double z, double& lower, double& upper, double& density) {
  const double x = std::fabs(z);
  if (x > kOuterCutoff) {
    density = 0.0;
    if (z > 0.0) {
      lower = 1.0;
      upper = 0.0;
    } else {
      lower = 0.0;
      upper = 1.0;
    }
    return;
  }
  const double e = std::exp(-((x * x) * 0.5));
  density = e / kSqrtTwoPi;
  double t;
  if (x < kRationalCutoff) {
    double num = kNumerator[6];
    for (int n = 5; n >= 0; --n) num = num * x + kNumerator[n];
    double den = kDenominator[7];
    for (int n = 6; n >= 0; --n) den = den * x + kDenominator[n];
    t = (num * e) / den;
  } else {
    t = density / (x + 1.0 / (x + 2.0 / (x + 3.0 / (x + 4.0 / (x + 0.65)))));
  }
  if (z >= 0.0) {
    upper = t;
    lower = 1.0 - t;
  } else {
    lower = t;
    upper = 1.0 - t;
  }
}

}  // namespace gxeplan
