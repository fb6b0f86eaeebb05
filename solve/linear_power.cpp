// The power of the tests of a quantitative trait (see the header): Student's t tails by
// solve/student_t.h, the non-central F by Boost.Math (its series through the non-central
// beta distribution).

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "solve/linear_power.h"

#include <cmath>
#include <exception>

#include "sim/boost_math.h"
#include "solve/student_t.h"

namespace gxeplan {
namespace {

// In double arithmetic, as sim/boost_math.h says why.
using NoncentralF = boost::math::non_central_f_distribution<double, InDouble>;

// The non-centrality's mean and standard deviation over the samples. local: at the
// population's design, beta·sqrt(n·I)/sigma with no spread. fixed: N·Î is the sample's
// residual sum R of squares (engine/design/linear_model.h), of mean n·I - projected and
// variance n·Var; the non-centrality beta·sqrt(R)/sigma has, to the same order, the mean
// beta·sqrt(R̄)·(1 - Var(R)/(8·R̄²))/sigma (the square root's curvature) and the standard
// deviation |beta|·sqrt(Var(R)/(4·R̄))/sigma, R̄ = n·I - projected. Where the sample is so
// small that the corrections would pass the value itself, they stop at 0.
struct Noncentrality {
  double mean = 0.0;
  double sd = 0.0;
};

Noncentrality noncentrality(double beta, double sigma, double n, const LinearInformation& info,
                            Approximation approximation) {
  if (approximation != Approximation::fixed || beta == 0.0) {
    return {beta * std::sqrt(n * info.information) / sigma, 0.0};
  }
  const double mean_sum = std::fmax(n * info.information - info.projected, 0.0);
  const double variance = n * info.variance;
  const double curvature =
      mean_sum > 0.0 ? std::fmax(1.0 - variance / (8.0 * mean_sum * mean_sum), 0.0) : 0.0;
  const double ratio = beta / sigma;
  return {ratio * std::sqrt(mean_sum) * curvature,
          std::fabs(ratio) * std::sqrt(info.variance / (4.0 * info.information))};
}

// The power of a test that rejects beyond c in the tail's direction(s), the statistic being
// (Z + delta)/S with delta normal of the given mean and spread: T/k non-central t with
// non-centrality mean/k, k = sqrt(1 + sd²).
// Of two tails the one pointing away from the non-centrality is taken only where it can
// change the sum.
double tails_of(const StudentT& t, Tail tail, const Noncentrality& delta, double c) {
  const double k = std::sqrt(1.0 + delta.sd * delta.sd);
  const double d = delta.mean / k;
  const double ck = c / k;
  if (tail != Tail::both) return t.upper(tail == Tail::upper ? d : -d, ck);
  const double toward = t.upper(std::fabs(d), ck);
  if (t.negligible(-std::fabs(d), ck, toward)) return toward;
  const double away = t.upper(-std::fabs(d), ck);
  return d >= 0.0 ? toward + away : away + toward;
}

Noncentrality t_noncentrality(const LinearEvaluation& e) {
  return noncentrality(e.model.beta_ge, e.model.sigma, e.n, e.interaction, e.approximation);
}

// P(F > critical) for the non-central F with 2 and nu degrees of freedom.
double joint_tail(double nu, double lambda, double critical) {
  // The central F's tail (1 + 2f/nu)^(-nu/2), its logarithm formed without a rounded
  // 1 + 2f/nu raised to a large power.
  if (!(lambda > 0.0)) return std::exp(-nu / 2.0 * log1p_of(2.0 * critical / nu));
  try {
    return boost::math::cdf(boost::math::complement(NoncentralF(2.0, nu, lambda), critical));
  } catch (const std::exception&) {
    return std::nan("");
  }
}

}  // namespace

bool linear_t_power(const LinearEvaluation& e, double& power) {
  if (!e.interaction.computed || !(e.interaction.information > 0.0)) return false;
  const double nu = e.n - 4.0;
  const StudentT t(nu, t_quantile_guess(nu, e.zalpha));
  double c = 0.0;
  if (!t.quantile(e.alpha / 2.0, e.zalpha, c)) return false;
  power = tails_of(t, e.tail, t_noncentrality(e), c);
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
  power = tails_of(t, e.tail, t_noncentrality(e), c);
  return std::isfinite(power);
}

bool linear_joint_critical_value(double nu, double alpha, double& critical) {
  // P(F > f) = (1 + 2f/nu)^(-nu/2) for 2 and nu degrees of freedom.
  critical = nu / 2.0 * boost::math::expm1(-2.0 / nu * std::log(alpha), InDouble());
  return std::isfinite(critical) && critical > 0.0;
}

bool linear_joint_power(const LinearEvaluation& e, double& power) {
  if (!e.joint.computed) return false;
  const double nu = e.n - 4.0;
  double critical = 0.0;
  if (!linear_joint_critical_value(nu, e.alpha, critical)) return false;
  // The root of the non-centrality, as the t test's non-centrality for an effect of 1 on
  // the residual r of the genotype's two terms.
  const Noncentrality root = e.joint.information > 0.0
                                 ? noncentrality(1.0, e.model.sigma, e.n, e.joint, e.approximation)
                                 : Noncentrality{};
  if (root.sd == 0.0) {
    power = joint_tail(nu, root.mean * root.mean, critical);
    return std::isfinite(power);
  }
  // The root's normal spread, over the 16 nodes of the rule (both signs of each).
  const HermiteNode* rule = hermite16();
  double sum = 0.0;
  for (int i = 0; i < kHermite16Half; ++i) {
    for (const double side : {-1.0, 1.0}) {
      const double r = root.mean + side * root.sd * rule[i].u;
      sum += rule[i].w * joint_tail(nu, r * r, critical);
    }
  }
  power = sum;
  return std::isfinite(power);
}

}  // namespace gxeplan
