#pragma once
// log1p, expm1, log(1 + e^x) and log10 from exp, log and pow alone, and sin and asin over
// a quarter turn from the four operations, so that every face computes the same bits. The C
// libraries under the faces round log1p, expm1, erfc, sin, cos and asin differently in the last bit
// for some arguments: glibc's under the planning tool, R and Python, musl's under the page
// (measured over two million arguments each). Their exp and log are the same algorithms (glibc's
// plain variants, which the page's tests select), and so are sqrt and the four operations; what is
// built from them alone agrees everywhere.
//
// The forms keep the digits that 1 + x and e^x - 1 lose: the rounding of u = 1 + x (of
// u = e^x) enters both the numerator and the denominator and cancels.
//   log1p(x) = log(u)·x / (u - 1): relative error below 5 units in the last place for
//     |x| < 3/4 (Goldberg, What every computer scientist should know about floating-point
//     arithmetic, ACM Computing Surveys 23, 1991, theorem 4), and log(u) itself beyond.
//   expm1(x) = (u - 1)·x / log(u): Kahan's, of the same accuracy (Higham, Accuracy and
//     Stability of Numerical Algorithms, 2nd ed., 2002, section 1.14.1).
//   log10(x) = log(x)/ln 10, and exactly n at x = 10^n (pow's double nearest it), where a
//     floor or a ceiling of it must not be one off.
//   sin(x) for |x| <= pi/2: its Taylor series to x^29, nested, whose first term left out
//     is below 1e-28; cos(x) the same to x^28, within an ulp of 1 (not of cos x, which
//     vanishes at pi/2), for asin's steps. asin(r) for |r| <= 0.95: Newton's steps on
//     sin(t) = r from t = r, until a step no longer shrinks (cos(t) >= 0.31 keeps each
//     step well conditioned); beyond 0.95, up to ±1, by the half-angle identity.

#include <cmath>
#include <numbers>

namespace gxeplan {

inline double log1p_portable(double x) {
  const double u = 1.0 + x;
  if (u == 1.0) return x;                 // |x| below half an ulp of 1: log1p(x) = x
  if (u == HUGE_VAL) return std::log(u);  // inf / inf below
  return std::log(u) * x / (u - 1.0);
}

inline double expm1_portable(double x) {
  const double u = std::exp(x);
  if (u == 1.0) return x;
  const double um1 = u - 1.0;
  if (um1 == -1.0) return -1.0;  // e^x below half an ulp of 1: the log below is -inf
  if (u == HUGE_VAL) return u;
  return um1 * x / std::log(u);
}

// pi = 1/(1 + e^-eta) and 1 - pi from the one exponential e = exp(-|eta|) <= 1: 1/(1 + e)
// and e/(1 + e) are the larger and the smaller of the two, so that neither is formed by
// cancellation. e is kept for log(1 + e^eta) = max(eta, 0) + log1p(e).
struct LogisticPair {
  double pi = 0.0;
  double rest = 0.0;
  double e = 0.0;
};

inline LogisticPair logistic_pair(double eta) {
  const double e = std::exp(-std::fabs(eta));
  const double larger = 1.0 / (1.0 + e);
  const double smaller = e * larger;
  return eta >= 0.0 ? LogisticPair{larger, smaller, e} : LogisticPair{smaller, larger, e};
}

// log(1 + e^eta) without overflow: the logistic model's log of 1 over P(control).
inline double log1p_exp(double eta) {
  return eta > 0.0 ? eta + log1p_portable(std::exp(-eta)) : log1p_portable(std::exp(eta));
}

inline double log10_portable(double x) {
  const double r = std::log(x) / std::numbers::ln10;
  const double n = std::round(r);
  if (std::fabs(r - n) < 1e-9 && std::pow(10.0, n) == x) return n;
  return r;
}

// The terms of the nested series: sin x = x·(1 - x²/(2·3)·(1 - x²/(4·5)·(1 - ...))).
inline constexpr int kSeriesTerms = 14;

inline double sin_portable(double x) {
  const double x2 = x * x;
  double sum = 1.0;
  for (int n = kSeriesTerms; n >= 1; --n) sum = 1.0 - x2 / ((2.0 * n) * (2.0 * n + 1.0)) * sum;
  return x * sum;
}

inline double cos_portable(double x) {
  const double x2 = x * x;
  double sum = 1.0;
  for (int n = kSeriesTerms; n >= 1; --n) sum = 1.0 - x2 / ((2.0 * n - 1.0) * (2.0 * n)) * sum;
  return sum;
}

inline double asin_portable(double r) {
  // Near ±1 Newton's steps lose their footing (cos t vanishes): there asin r = ±(pi/2 -
  // 2·asin(sqrt((1 - |r|)/2))), 1 - |r| exact (Sterbenz) and the inner argument below 0.16.
  if (std::fabs(r) > 0.95) {
    const double inner = asin_portable(std::sqrt((1.0 - std::fabs(r)) / 2.0));
    const double t = std::numbers::pi / 2.0 - 2.0 * inner;
    return r < 0.0 ? -t : t;
  }
  constexpr int kMostSteps = 40;
  double t = r;
  double previous = HUGE_VAL;
  for (int n = 0; n < kMostSteps; ++n) {
    const double step = (sin_portable(t) - r) / cos_portable(t);
    if (!(std::fabs(step) < previous)) break;
    previous = std::fabs(step);
    t -= step;
    if (step == 0.0) break;
  }
  return t;
}

}  // namespace gxeplan
