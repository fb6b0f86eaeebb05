// The bivariate standard normal upper orthant.
//
// Method: Drezner and Wesolowsky, "On the computation of the bivariate normal integral",
// J. Statist. Comput. Simul. 35 (1990) 101-107, in the form of Genz, "Numerical
// computation of rectangular bivariate and trivariate normal and t probabilities",
// Statistics and Computing 14 (2004) 251-260, section 2.2: for |r| < 0.925 Plackett's
// identity, the orthant as Φ(-h)Φ(-k) plus the integral over the correlation from 0 to r
// of the density at (h, k), taken in asin(r) by Gauss-Legendre with 6, 12 or 20 nodes as
// |r| is below 0.3, below 0.75 or above; for |r| >= 0.925 the integral from the other end
// (r = ±1, where the orthant is a univariate tail) with the leading singular part in
// closed form and the rest by the 20-node rule. The nodes are numpy's leggauss digits
// (tools/scan_reference.py prints them). The sine, the arc sine and the normal tails are
// the engine's own (engine/portable_math.h, engine/normal_tail.h), so that every face
// gives the same bits. Accuracy: about 1e-15 absolute over every h, k
// and r (Genz's figure; the test checks it against an adaptive integration of the
// univariate form φ(x)Φ((rx - k)/sqrt(1 - r²)) at 30 digits: 1.1e-16 at most).

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "engine/bivariate_normal.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/normal_tail.h"
#include "engine/portable_math.h"

namespace gxeplan {
namespace {

// clang-format off
// The positive half of Gauss-Legendre's nodes on [-1, 1] and their weights.
static constexpr double kNodes6[3] = {
    0.93246951420315205, 0.66120938646626448, 0.23861918608319693};
static constexpr double kWeights6[3] = {
    0.17132449237916975, 0.36076157304813894, 0.46791393457269137};
static constexpr double kNodes12[6] = {
    0.98156063424671924, 0.9041172563704748, 0.76990267419430469,
    0.58731795428661748, 0.36783149899818018, 0.12523340851146891};
static constexpr double kWeights12[6] = {
    0.047175336386512022, 0.10693932599531888, 0.16007832854334611,
    0.20316742672306565, 0.23349253653835464, 0.24914704581340269};
static constexpr double kNodes20[10] = {
    0.99312859918509488, 0.96397192727791381, 0.91223442825132584,
    0.83911697182221878, 0.7463319064601508, 0.63605368072651502,
    0.51086700195082713, 0.37370608871541955, 0.2277858511416451,
    0.076526521133497338};
static constexpr double kWeights20[10] = {
    0.017614007139153273, 0.040601429800386217, 0.062672048334109443,
    0.083276741576704671, 0.10193011981724026, 0.11819453196151825,
    0.13168863844917653, 0.14209610931838187, 0.14917298647260366,
    0.15275338713072578};
// clang-format on

// Genz's switches between the rules and between the two forms of the integral.
constexpr double kSixNodesBelow = 0.3;
constexpr double kTwelveNodesBelow = 0.75;
constexpr double kPlackettBelow = 0.925;
// exp(-100) = 3.7e-44: terms below it add nothing to a probability.
constexpr double kLeastExponent = -100.0;

constexpr double kTwoPi = 2.0 * std::numbers::pi;

struct Rule {
  const double* nodes;
  const double* weights;
  int count;
};

Rule rule_for(double r) {
  const double a = std::fabs(r);
  if (a < kSixNodesBelow) return {kNodes6, kWeights6, 3};
  if (a < kTwelveNodesBelow) return {kNodes12, kWeights12, 6};
  return {kNodes20, kWeights20, 10};
}

// Plackett's form: Φ(-h)Φ(-k) + (1/2pi)∫_0^asin(r) exp(-(h² + k² - 2hk·sin t)/(2cos² t)) dt.
double near_independence(double h, double k, double r) {
  const Rule rule = rule_for(r);
  const double hk = h * k;
  const double hs = (h * h + k * k) / 2.0;
  const double asr = asin_portable(r) / 2.0;
  double sum = 0.0;
  for (int i = 0; i < rule.count; ++i) {
    for (const double x : {1.0 - rule.nodes[i], 1.0 + rule.nodes[i]}) {
      const double sn = sin_portable(asr * x);
      sum += rule.weights[i] * std::exp((sn * hk - hs) / (1.0 - sn * sn));
    }
  }
  return sum * asr / kTwoPi + normal_upper(h) * normal_upper(k);
}

// From r = ±1: the integral over sqrt(1 - r²) as Genz writes it, its singular part in
// closed form.
double near_dependence(double h, double k, double r) {
  if (r < 0.0) k = -k;
  const double hk = h * k;
  double bvn = 0.0;
  if (std::fabs(r) < 1.0) {
    const double as = (1.0 - r) * (1.0 + r);
    double a = std::sqrt(as);
    const double bs = (h - k) * (h - k);
    const double c = (4.0 - hk) / 8.0;
    const double d = (12.0 - hk) / 80.0;
    const double exponent = -(bs / as + hk) / 2.0;
    if (exponent > kLeastExponent) {
      bvn = a * std::exp(exponent) * (1.0 - c * (bs - as) * (1.0 - d * bs) / 3.0 + c * d * as * as);
    }
    if (hk > kLeastExponent) {
      const double b = std::sqrt(bs);
      const double sp = std::sqrt(kTwoPi) * normal_upper(b / a);
      bvn -= std::exp(-hk / 2.0) * sp * b * (1.0 - c * bs * (1.0 - d * bs) / 3.0);
    }
    a /= 2.0;
    double sum = 0.0;
    for (int i = 0; i < 10; ++i) {
      for (const double x : {1.0 - kNodes20[i], 1.0 + kNodes20[i]}) {
        const double xs = (a * x) * (a * x);
        const double asr = -(bs / xs + hk) / 2.0;
        if (!(asr > kLeastExponent)) continue;
        const double sp = 1.0 + c * xs * (1.0 + 5.0 * d * xs);
        const double rs = std::sqrt(1.0 - xs);
        const double ep = std::exp(-(hk / 2.0) * xs / ((1.0 + rs) * (1.0 + rs))) / rs;
        sum += kWeights20[i] * (std::exp(asr) * (sp - ep));
      }
    }
    bvn = (a * sum - bvn) / kTwoPi;
  }
  if (r > 0.0) return bvn + normal_upper(std::max(h, k));
  if (h >= k) return -bvn;
  // P(h < X < k) less the integral; formed on the side of 0 where it does not cancel.
  const double between =
      h < 0.0 ? normal_lower(k) - normal_lower(h) : normal_upper(h) - normal_upper(k);
  return between - bvn;
}

}  // namespace

double normal_upper(double z) {
  double lower = 0.0, upper = 0.0, density = 0.0;
  cumnorm(z, lower, upper, density);
  return upper;
}

double normal_lower(double z) {
  double lower = 0.0, upper = 0.0, density = 0.0;
  cumnorm(z, lower, upper, density);
  return lower;
}

double bivariate_upper(double h, double k, double r) {
  if (std::isnan(h) || std::isnan(k) || std::isnan(r)) return std::nan("");
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  if (h == kInfinity || k == kInfinity) return 0.0;
  if (h == -kInfinity) return normal_upper(k);
  if (k == -kInfinity) return normal_upper(h);
  r = std::clamp(r, -1.0, 1.0);
  double p = 0.0;
  if (r == 0.0) {
    p = normal_upper(h) * normal_upper(k);
  } else if (std::fabs(r) < kPlackettBelow) {
    p = near_independence(h, k, r);
  } else {
    p = near_dependence(h, k, r);
  }
  return std::clamp(p, 0.0, 1.0);
}

double bivariate_rectangle(double a1, double b1, double a2, double b2, double r) {
  if (!(a1 < b1) || !(a2 < b2)) return 0.0;
  const double p = bivariate_upper(a1, a2, r) - bivariate_upper(b1, a2, r) -
                   bivariate_upper(a1, b2, r) + bivariate_upper(b1, b2, r);
  return std::clamp(p, 0.0, 1.0);
}

double normal_quantile(double p) {
  // From the logistic's quantile scaled to the normal's slope at 0 (sqrt(pi/8) =
  // 0.6267), Newton's steps on the tail nearer p, whose difference keeps its digits
  // (1 - p is exact for p >= 1/2); past the first two, a step that no longer shrinks is at
  // the spacing of doubles. For the quantiles' p = m/k from 0.01 to 0.99, six steps.
  double z = std::log(p / (1.0 - p)) * 0.6266570686577501;
  constexpr int kMostSteps = 60;
  double previous = std::numeric_limits<double>::infinity();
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
