// The power of the tests of a quantitative trait (see the header): Student's t tails by
// solve/student_t.h, the non-central F by Boost.Math (its series through the non-central
// beta distribution).

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "solve/linear_power.h"

#include <boost/math/distributions/non_central_f.hpp>
#include <cmath>
#include <exception>

#include "solve/student_t.h"

namespace gxeplan {
namespace {

// The spread's factor k = sqrt(1 + s²) of the fixed alternative, 1 for the local one.
double spread_factor(const LinearEvaluation& e) {
  if (e.approximation != Approximation::fixed || e.model.beta_ge == 0.0) return 1.0;
  const double ratio = e.model.beta_ge / e.model.sigma;
  const double s2 = ratio * ratio * e.interaction.variance / (4.0 * e.interaction.information);
  return std::sqrt(1.0 + s2);
}

// The power of a test that rejects beyond c in the tail's direction(s), the statistic being
// t with nu degrees of freedom and non-centrality delta over k.
double tails_of(const StudentT& t, Tail tail, double delta, double k, double c) {
  const double upper = tail == Tail::lower ? 0.0 : t.upper(delta / k, c / k);
  const double lower = tail == Tail::upper ? 0.0 : t.upper(-delta / k, c / k);
  return upper + lower;
}

double noncentrality(const LinearEvaluation& e) {
  return e.model.beta_ge * std::sqrt(e.n * e.interaction.information) / e.model.sigma;
}

// P(F > critical) for the non-central F with 2 and nu degrees of freedom.
double joint_tail(double nu, double lambda, double critical) {
  if (!(lambda > 0.0)) return std::pow(1.0 + 2.0 * critical / nu, -nu / 2.0);
  try {
    return boost::math::cdf(
        boost::math::complement(boost::math::non_central_f(2.0, nu, lambda), critical));
  } catch (const std::exception&) {
    return std::nan("");
  }
}

}  // namespace

bool linear_t_power(const LinearEvaluation& e, double& power) {
  if (!e.interaction.computed || !(e.interaction.information > 0.0)) return false;
  const double nu = e.n - 4.0;
  const double k = spread_factor(e);
  const StudentT t(nu, t_quantile_guess(nu, e.zalpha));
  double c = 0.0;
  if (!t.quantile(e.alpha / 2.0, e.zalpha, c)) return false;
  power = tails_of(t, e.tail, noncentrality(e), k, c);
  return std::isfinite(power);
}

bool linear_score_power(const LinearEvaluation& e, double& power) {
  if (!e.interaction.computed || !(e.interaction.information > 0.0)) return false;
  const double nu = e.n - 4.0;
  const double z2 = e.zalpha * e.zalpha;
  if (!(e.n > z2)) {
    power = 0.0;  // n·F/(nu + F) < n: no sample rejects
    return true;
  }
  const double c = e.zalpha * std::sqrt(nu / (e.n - z2));
  const StudentT t(nu, c);
  power = tails_of(t, e.tail, noncentrality(e), spread_factor(e), c);
  return std::isfinite(power);
}

bool linear_joint_critical_value(double nu, double alpha, double& critical) {
  // P(F > f) = (1 + 2f/nu)^(-nu/2) for 2 and nu degrees of freedom.
  critical = nu / 2.0 * std::expm1(-2.0 / nu * std::log(alpha));
  return std::isfinite(critical) && critical > 0.0;
}

bool linear_joint_power(const LinearEvaluation& e, double& power) {
  if (!e.joint.computed) return false;
  const double nu = e.n - 4.0;
  double critical = 0.0;
  if (!linear_joint_critical_value(nu, e.alpha, critical)) return false;
  const double sigma2 = e.model.sigma * e.model.sigma;
  const double lambda = e.n * e.joint.information / sigma2;
  if (e.approximation != Approximation::fixed || !(e.joint.information > 0.0)) {
    power = joint_tail(nu, lambda, critical);
    return std::isfinite(power);
  }
  // The root's normal spread, over the 16 nodes of the rule (both signs of each).
  const double root = std::sqrt(lambda);
  const double spread =
      std::sqrt(e.joint.variance) / (2.0 * e.model.sigma * std::sqrt(e.joint.information));
  const HermiteNode* rule = hermite16();
  double sum = 0.0;
  for (int i = 0; i < kHermite16Half; ++i) {
    for (const double side : {-1.0, 1.0}) {
      const double r = root + side * spread * rule[i].u;
      sum += rule[i].w * joint_tail(nu, r * r, critical);
    }
  }
  power = sum;
  return std::isfinite(power);
}

}  // namespace gxeplan
