// The joint test's power: the chi-square(2) quantile in closed form, the non-central
// chi-square(2) tail as a mixture of central ones, and for the fixed alternative one
// integral over the component across the alternative by Gauss-Legendre (Boost.Math).
//
// P(chi²_2(lambda) > c) = sum over j of Poisson(j; lambda/2)·P(chi²_(2+2j) > c), and
// P(chi²_(2+2j) > c) = e^(-c/2)·sum over i <= j of (c/2)^i/i! (Johnson, Kotz and
// Balakrishnan, Continuous Univariate Distributions 2, 2nd ed., 1995, chapter 29). The
// Poisson weights are taken relative to the one at the mode, floor(lambda/2), walking down
// and up until they no longer count, and divided by their own sum: no factorial or gamma
// function is needed, and every term is the four operations and exp. Boost.Math's own
// distribution is not used because its gamma functions' Lanczos coefficients are long
// double literals, rounded to doubles through 80 bits natively and 113 in WebAssembly, and
// a few powers of the page came out an ulp apart.
//
// P((s·Z1 + mu)² + Z2² > c) is P(Z2² >= c) plus, over |u| < sqrt(c), the density of Z2 at
// u times P(|s·Z1 + mu| > r), r = sqrt(c - u²). With u = sqrt(c)·(1 - w²) the root r =
// sqrt(c)·w·sqrt(2 - w²) and du = 2·sqrt(c)·w·dw are smooth in w on [0, 1] (the integrand
// is even in u), so the rule converges as fast as for an analytic function: 30 nodes
// give the non-central chi-square's own value to 1e-15 at s = 1 over the critical values
// of levels 0.2 to 5e-8 and every non-centrality (the tests check it). The substitution
// takes no sine or cosine, which the faces' C libraries round differently in the last
// bit; the normal tails are Boost's erfc (sim/precise_normal.h) for the same reason.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "solve/joint_power.h"

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include "sim/boost_math.h"
#include "sim/precise_normal.h"

namespace gxeplan {
namespace {

constexpr int kNodes = 30;

// A term of the sums below this share of the sum so far changes no digit of it. The terms
// are past their peak by then (some ten standard deviations of their Poisson law), each
// smaller than the one before, and those left together stay within a few such shares.
constexpr double kNegligible = 1e-20;

// Beyond sqrt(c) + kCertain, P(chi²_2(lambda) <= c) <= P(|Z + sqrt(lambda)| <= sqrt(c))
// is below Phi(-10) = 7.6e-24: the power is 1 in double precision. The bound also keeps
// the walk over the weights short (lambda/2 stays below a few thousand).
constexpr double kCertain = 10.0;

}  // namespace

bool joint_critical_value(double alpha, double& critical) {
  if (!(alpha > 0.0 && alpha < 1.0)) return false;
  critical = -2.0 * std::log(alpha);  // P(chi²_2 > c) = exp(-c/2)
  return std::isfinite(critical) && critical > 0.0;
}

double joint_local_power(double lambda, double critical) {
  if (!(lambda >= 0.0) || !std::isfinite(lambda) || !(critical > 0.0)) return std::nan("");
  if (std::sqrt(lambda) > std::sqrt(critical) + kCertain) return 1.0;
  const double mean = lambda / 2.0;  // of the Poisson mixture
  const double x = critical / 2.0;
  // tails[j] = P(chi²_(2+2j) > c), up to where it no longer grows; beyond, the last.
  std::vector<double> tails;
  double term = std::exp(-x);
  double tail = term;
  tails.push_back(tail);
  for (int i = 1; term > kNegligible * tail; ++i) {
    term = term * x / i;
    tail += term;
    tails.push_back(tail);
  }
  const auto tail_at = [&](double j) {
    const std::size_t n = static_cast<std::size_t>(j);
    return n < tails.size() ? tails[n] : tails.back();
  };
  const double mode = std::floor(mean);
  double weights = 1.0;          // the sum of the weights relative to the mode's
  double power = tail_at(mode);  // the sum of the weights times the tails
  double weight = 1.0;
  for (double j = mode; j > 0.0 && weight > kNegligible * weights; j -= 1.0) {
    weight = weight * j / mean;  // of j - 1
    weights += weight;
    power += weight * tail_at(j - 1.0);
  }
  weight = 1.0;
  for (double j = mode + 1.0; weight > kNegligible * weights; j += 1.0) {
    weight = weight * mean / j;
    weights += weight;
    power += weight * tail_at(j);
  }
  return power / weights;
}

double joint_fixed_power(double mu, double s, double critical) {
  const double root_c = std::sqrt(critical);
  const auto across = [&](double w) {
    const double u = root_c * (1.0 - w * w);
    const double r = root_c * w * std::sqrt(2.0 - w * w);
    const double density = std::exp(-0.5 * u * u) / std::sqrt(2.0 * std::numbers::pi);
    const double outside = precise_lower_normal((-r - mu) / s) + precise_upper_normal((r - mu) / s);
    return density * outside * 2.0 * root_c * w;
  };
  const double inside = boost::math::quadrature::gauss<double, kNodes>::integrate(across, 0.0, 1.0);
  // P(Z2² >= c) = 2·P(Z2 > sqrt(c)).
  return 2.0 * precise_upper_normal(root_c) + 2.0 * inside;
}

}  // namespace gxeplan
