// The simulation's random draws; the methods and their sources are in samplers.h.
//
// Uniform. The top 52 bits k of one 64-bit output give u = (k + 1/2)·2^-52: k and 1/2 sum
// exactly (53 significant bits at most) and the power of two scales exactly. The 53rd bit
// is left out because the top midpoint of a grid of 2^53 steps, 1 - 2^-54, is not a
// double and rounds to exactly 1.
//
// Binomial. For p > 1/2, 1 - p is exact (Sterbenz), so the methods see p <= 1/2 with no
// rounding. BTRD's constants of steps 0 to 2 (1.15, 2.53, -0.0873, 0.0248, 0.01, 2.83,
// 5.1, 0.92, 4.2, 0.86, 0.43, 0.93) and its table fc(0..9) are as written by Hormann.
// Departures from the sources, each for rounding at large n:
// - BINV's q^n is exp(n·log1p(-p)): pow(1 - p, n) would raise the rounding of 1 - p to
//   the nth power, a relative error up to n·2^-53 (1e-4 at n = 1e12). Both methods step
//   from one probability to the next by the factor (n - x + 1)·p/(x·q), written without
//   BINV's and BTRD's subtraction (n + 1)·s/x - s.
// - BINV gives up a uniform that lies beyond the total of the computed probabilities (by
//   rounding, with a probability near 1e-15) and draws another, where the source stops at
//   x = 110; the walk ends also when the probabilities underflow.
// - BTRD's last test, log V <= log(f(k)/f(m)), evaluates the log of the ratio as
//   d·log(nm·r/(m + 1)) - (k + 1/2)·log1p(d/(m + 1)) - (n - k + 1/2)·log1p(-d/nm) + fc(m)
//   + fc(n - m) - fc(k) - fc(n - k), d = k - m and nm = n - m + 1, the same sum as the
//   paper's regrouped so that no log of a rounded ratio near 1 is multiplied by n: in the
//   paper's form that costs up to n·2^-53 (1e-4 at n = 1e12) in the bound, here about
//   |d|·1e-15.
// - fc beyond the table is the Stirling series to 1/(1188·(k + 1)^9), two terms beyond the
//   paper's, whose truncation error is below 691/(360360·11^11) = 6.7e-15 at k = 10
//   rather than 1/(1680·11^7) = 3.1e-11.
// - A candidate outside 0..n, or with 0.5 - |U| = 0, is rejected in every step, the
//   immediate acceptance of step 1 included, where the paper returns it unchecked.
// Accuracy: exact in distribution to the rounding of its arithmetic, the error of an
// acceptance bound being about 1e-15 in its log (|d|·1e-15 in BTRD's last test, reached
// rarely), far below anything a test of 1e9 draws could see.
//
// Standard normal. The value returned is v/u, one correctly rounded division of values
// formed by correctly rounded operations, so it has the same bits in every IEEE build;
// the polar method's value would pass through log, which is not rounded alike in every
// library.
//
// Every operation is kept in the order written (the build has -ffp-contract=off), so the
// draws of one seed repeat bit for bit.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "sim/samplers.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/portable_math.h"

namespace gxeplan {
namespace {

// Below this n·min(p, 1 - p) inversion, whose walk is then 11 steps on average at most;
// from it on BTRD, whose hat Hormann fits to the larger means. At n·p = 10 itself, for
// n = 20 and n = 1000, 1e8 draws pass a chi-square test against the exact probabilities.
constexpr double kInversionLimit = 10.0;

// 2^-52, the step of the uniform's grid.
constexpr double kUniformStep = 0x1p-52;

// clang-format off
// Hormann's table of fc(0..9), at 20 significant digits from
// tools/stirling_correction_reference.py.
static constexpr double kStirlingTable[10] = {
    0.08106146679532725822,
    0.041340695955409294094,
    0.027677925684998339149,
    0.020790672103765093112,
    0.016644691189821192163,
    0.013876128823070747999,
    0.011896709945891770095,
    0.010411265261972096497,
    0.0092554621827127329177,
    0.0083305634333628712565,
};
// clang-format on

double stirling(double k) {
  if (k < 10.0) return kStirlingTable[static_cast<int>(k)];
  // 1/(12x) - 1/(360x^3) + 1/(1260x^5) - 1/(1680x^7) + 1/(1188x^9), x = k + 1.
  const double x = k + 1.0;
  const double x2 = x * x;
  return (1.0 / 12.0 -
          (1.0 / 360.0 - (1.0 / 1260.0 - (1.0 / 1680.0 - 1.0 / 1188.0 / x2) / x2) / x2) / x2) /
         x;
}

// BINV for p <= 1/2 and n·p < kInversionLimit, where q^n >= exp(-2·log(2)·10) = 1e-6.
std::int64_t binomial_inversion(std::mt19937_64& rng, double n, double p) {
  const double q = 1.0 - p;
  const double s = p / q;
  const double first = std::exp(n * log1p_portable(-p));
  for (;;) {
    double u = uniform(rng);
    double f = first;
    for (double x = 0.0;;) {
      if (u <= f) return static_cast<std::int64_t>(x);
      u -= f;
      if (x == n || !(f > 0.0)) break;
      x += 1.0;
      f *= (n - x + 1.0) * s / x;
    }
  }
}

// BTRD for p <= 1/2 and n·p >= kInversionLimit; the step numbers are Hormann's.
std::int64_t binomial_btrd(std::mt19937_64& rng, double n, double p) {
  // Step 0.
  const double q = 1.0 - p;
  const double m = std::floor((n + 1.0) * p);
  const double r = p / q;
  const double npq = n * p * q;
  const double sqrt_npq = std::sqrt(npq);
  const double b = 1.15 + 2.53 * sqrt_npq;
  const double a = -0.0873 + 0.0248 * b + 0.01 * p;
  const double c = n * p + 0.5;
  const double alpha = (2.83 + 5.1 / b) * sqrt_npq;
  const double vr = 0.92 - 4.2 / b;
  const double urvr = 0.86 * vr;
  // What step 3.3's h becomes in the regrouped last test.
  const double nm = n - m + 1.0;
  const double log_mode_ratio = std::log(nm * r / (m + 1.0));
  const double mode_correction = stirling(m) + stirling(n - m);

  for (;;) {
    // Step 1: the centre of the hat, inside the distribution, taken without a test.
    double v = uniform(rng);
    if (v <= urvr) {
      const double u = v / vr - 0.43;
      const double k = std::floor((2.0 * a / (0.5 - std::fabs(u)) + b) * u + c);
      if (k >= 0.0 && k <= n) return static_cast<std::int64_t>(k);
      continue;
    }
    // Step 2.
    double u;
    if (v >= vr) {
      u = uniform(rng) - 0.5;
    } else {
      u = v / vr - 0.93;
      u = std::copysign(0.5, u) - u;
      v = uniform(rng) * vr;
    }
    // Step 3.0.
    const double us = 0.5 - std::fabs(u);
    if (!(us > 0.0)) continue;
    const double k = std::floor((2.0 * a / us + b) * u + c);
    if (!(k >= 0.0 && k <= n)) continue;
    v = v * alpha / (a / (us * us) + b);
    const double km = std::fabs(k - m);
    if (km <= 15.0) {
      // Step 3.1: f(k)/f(m) by the recursion.
      double f = 1.0;
      if (m < k) {
        for (double i = m + 1.0; i <= k; i += 1.0) f *= (n - i + 1.0) * r / i;
      } else if (m > k) {
        for (double i = k + 1.0; i <= m; i += 1.0) v *= (n - i + 1.0) * r / i;
      }
      if (v <= f) return static_cast<std::int64_t>(k);
      continue;
    }
    // Step 3.2: the squeeze around the normal's log density.
    v = std::log(v);
    const double rho = (km / npq) * (((km / 3.0 + 0.625) * km + 1.0 / 6.0) / npq + 0.5);
    const double t = -km * km / (2.0 * npq);
    if (v < t - rho) return static_cast<std::int64_t>(k);
    if (v > t + rho) continue;
    // Steps 3.3 and 3.4, regrouped (see the top of the file).
    const double d = k - m;
    const double bound = d * log_mode_ratio - (k + 0.5) * log1p_portable(d / (m + 1.0)) -
                         (n - k + 0.5) * log1p_portable(-d / nm) + mode_correction - stirling(k) -
                         stirling(n - k);
    if (v <= bound) return static_cast<std::int64_t>(k);
  }
}

}  // namespace

double uniform_from_bits(std::uint64_t bits) {
  return (static_cast<double>(bits >> 12) + 0.5) * kUniformStep;
}

double uniform(std::mt19937_64& rng) { return uniform_from_bits(rng()); }

std::int64_t binomial(std::mt19937_64& rng, std::int64_t n, double p) {
  if (n <= 0 || !(p > 0.0)) return 0;
  if (p >= 1.0) return n;
  assert(n <= kMaxBinomialTrials);
  n = std::min(n, kMaxBinomialTrials);
  const bool flipped = p > 0.5;
  const double share = flipped ? 1.0 - p : p;
  const double trials = static_cast<double>(n);
  const std::int64_t drawn = trials * share < kInversionLimit
                                 ? binomial_inversion(rng, trials, share)
                                 : binomial_btrd(rng, trials, share);
  return flipped ? n - drawn : drawn;
}

double LevaBounds::quadratic(double u, double v) {
  const double x = u - kS;
  const double y = std::fabs(v) - kT;
  return x * x + y * (kA * y - kB * x);
}

double standard_normal(std::mt19937_64& rng) {
  using L = LevaBounds;
  for (;;) {
    // u in (0, 1) never 0, so v/u is finite.
    const double u = uniform(rng);
    const double v = L::kScale * (uniform(rng) - 0.5);
    const double q = L::quadratic(u, v);
    if (q < L::kInner) return v / u;
    if (q > L::kOuter) continue;
    // The region itself: u² <= exp(-(v/u)²/2).
    if (v * v <= -4.0 * std::log(u) * u * u) return v / u;
  }
}

// The cell probabilities are never normalised: each conditional share is the cell's
// weight over the sum of its own and the later cells' weights, which is the same
// distribution and leaves no rounding of a remaining probability that could fall below
// zero. Those sums are kept in out until each cell's count replaces its own.
void multinomial(const double* weights, int cells, std::int64_t n, std::mt19937_64& rng,
                 double* out) {
  if (cells < 1) return;
  double sum = 0.0;
  for (int m = cells - 1; m >= 0; --m) {
    sum += weights[m];
    out[m] = sum;
  }
  std::int64_t left = n;
  for (int m = 0; m < cells - 1; ++m) {
    const double tail = out[m];
    std::int64_t drawn = 0;
    if (left > 0 && tail > 0.0) drawn = binomial(rng, left, std::min(1.0, weights[m] / tail));
    out[m] = static_cast<double>(drawn);
    left -= drawn;
  }
  out[cells - 1] = static_cast<double>(left);
}

double stirling_correction(std::int64_t k) { return stirling(static_cast<double>(k)); }

}  // namespace gxeplan
