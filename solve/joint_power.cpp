// The joint test's power: Boost.Math's chi-square quantile and non-central chi-square
// distribution (Ding's series for its complement), and for the fixed alternative one
// integral over the component across the alternative by Gauss-Legendre (Boost.Math).
//
// P((s·Z1 + mu)² + Z2² > c) is P(Z2² >= c) plus, over |u| < sqrt(c), the density of Z2 at
// u times P(|s·Z1 + mu| > r), r = sqrt(c - u²). With u = sqrt(c)·sin(t) the root r =
// sqrt(c)·cos(t) and du = sqrt(c)·cos(t)·dt are smooth in t on [0, pi/2] (the integrand
// is even in u), so the rule converges as fast as for an analytic function: 30 nodes
// give the non-central chi-square's own value to 1e-15 at s = 1 over the critical values
// of levels 0.2 to 5e-8 and every non-centrality (the tests check it).

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "solve/joint_power.h"

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/non_central_chi_squared.hpp>
#include <boost/math/quadrature/gauss.hpp>
#include <cmath>
#include <exception>
#include <numbers>

namespace gxeplan {
namespace {

constexpr int kNodes = 30;

// Boost.Math computes a double's distribution in long double by default: 80 bits natively,
// IEEE quadruple precision in WebAssembly, whose results can round to doubles an ulp apart.
// In double both builds run the same operations, and the page gives the native figures.
using InDouble = boost::math::policies::policy<boost::math::policies::promote_double<false>>;

// The normal tails by the complementary error function, accurate to a few ulps in
// relative terms far into the tails, where the level of a genome-wide test lies.
double upper_normal(double z) { return 0.5 * std::erfc(z / std::numbers::sqrt2); }
double lower_normal(double z) { return 0.5 * std::erfc(-z / std::numbers::sqrt2); }

}  // namespace

bool joint_critical_value(double alpha, double& critical) {
  if (!(alpha > 0.0 && alpha < 1.0)) return false;
  try {
    critical = boost::math::quantile(boost::math::complement(
        boost::math::chi_squared_distribution<double, InDouble>(2.0), alpha));
  } catch (const std::exception&) {
    return false;
  }
  return std::isfinite(critical) && critical > 0.0;
}

double joint_local_power(double lambda, double critical) {
  if (!(lambda > 0.0)) return std::exp(-critical / 2.0);  // the central chi-square(2)
  try {
    return boost::math::cdf(boost::math::complement(
        boost::math::non_central_chi_squared_distribution<double, InDouble>(2.0, lambda),
        critical));
  } catch (const std::exception&) {
    return std::nan("");
  }
}

double joint_fixed_power(double mu, double s, double critical) {
  const double root_c = std::sqrt(critical);
  const auto across = [&](double t) {
    const double u = root_c * std::sin(t);
    const double r = root_c * std::cos(t);
    const double density = std::exp(-0.5 * u * u) / std::sqrt(2.0 * std::numbers::pi);
    const double outside = lower_normal((-r - mu) / s) + upper_normal((r - mu) / s);
    return density * outside * r;
  };
  const double inside = boost::math::quadrature::gauss<double, kNodes>::integrate(
      across, 0.0, std::numbers::pi / 2.0);
  // P(Z2² >= c) = 2·P(Z2 > sqrt(c)).
  return 2.0 * upper_normal(root_c) + 2.0 * inside;
}

}  // namespace gxeplan
