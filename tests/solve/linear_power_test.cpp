// The power of a quantitative trait's tests against the distributions they come from:
// the local t test is the non-central t at the expected design (Boost.Math's), the F test
// of the model without the interaction is the same test, the score test the t test beyond
// its own critical value, the joint test the non-central F; every test has its size
// exactly without interaction, under either approximation; and the fixed alternative
// lowers the power of large effects in small samples, where the sample's covariates vary.

#include "solve/linear_power.h"

#include <gtest/gtest.h>

#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/non_central_f.hpp>
#include <boost/math/distributions/non_central_t.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <memory>

#include "solve/critical_value.h"

namespace gxeplan {
namespace {

using G = GenotypeModel;
using E = ExposureKind;

// The rules' tails are within 2e-14 of Boost's (tests/solve/student_t_test.cpp); a power is a
// sum of two of them.
constexpr double kTailTolerance = 5e-14;

struct Built {
  std::unique_ptr<LinearModel> model = std::make_unique<LinearModel>();
  LinearInformation interaction;
  LinearInformation joint;
};

Built built(G genotype, double maf, E exposure, double prevalence, double beta_g, double beta_ge,
            double sigma = 1.0) {
  DesignInput d;
  d.outcome = Outcome::quantitative;
  d.genotype = genotype;
  d.maf = maf;
  d.exposure = exposure;
  d.exposure_prev = prevalence;
  d.beta_g = beta_g;
  d.beta_ge = beta_ge;
  d.sd_residual = sigma;
  Built b;
  EXPECT_EQ(build_linear_model(d, *b.model), DesignStatus::built);
  b.interaction = interaction_information(*b.model);
  b.joint = joint_information(*b.model);
  return b;
}

double zalpha(double alpha) {
  double z = 0.0;
  EXPECT_TRUE(critical_value(alpha, z));
  return z;
}

double power_of(bool (*power)(const LinearEvaluation&, double&), const Built& b, double n,
                double alpha, Tail tail, Approximation approximation) {
  const LinearEvaluation e{*b.model,      b.interaction, b.joint, n,
                           zalpha(alpha), alpha,         tail,    approximation};
  double p = -1.0;
  EXPECT_TRUE(power(e, p));
  return p;
}

double boost_t_power(double nu, double delta, double alpha, Tail tail) {
  const double c =
      boost::math::quantile(boost::math::complement(boost::math::students_t(nu), alpha / 2.0));
  const auto upper = [&](double d) {
    return boost::math::cdf(boost::math::complement(boost::math::non_central_t(nu, d), c));
  };
  return (tail == Tail::lower ? 0.0 : upper(delta)) + (tail == Tail::upper ? 0.0 : upper(-delta));
}

// The local t test is the non-central t with n - 4 degrees of freedom and non-centrality
// beta_ge·sqrt(n·I)/sigma: at n = 60 (Boost's series itself) and 2000 (the rules).
TEST(LinearPower, LocalTTestIsTheNoncentralTAtTheExpectedDesign) {
  const Built b = built(G::additive, 0.3, E::binary, 0.4, 0.1, 0.3, 2.0);
  for (double n : {60.0, 2000.0}) {
    for (Tail tail : {Tail::upper, Tail::lower, Tail::both}) {
      const double delta = 0.3 * std::sqrt(n * b.interaction.information) / 2.0;
      EXPECT_NEAR(power_of(linear_t_power, b, n, 0.05, tail, Approximation::local),
                  boost_t_power(n - 4.0, delta, 0.05, tail), kTailTolerance)
          << n << " " << static_cast<int>(tail);
    }
  }
}

// The F test of one coefficient is the t test: lrt's power is wald's, which the tests table
// gives both (solve/tests.cpp); the score statistic n·F/(nu + F) is the t test beyond
// zalpha·sqrt(nu/(n - zalpha²)).
TEST(LinearPower, ScoreTestIsTheTTestBeyondItsOwnCriticalValue) {
  const Built b = built(G::dominant, 0.25, E::binary, 0.3, 0.0, 0.5);
  const double n = 350.0;
  const double z = zalpha(0.05);
  const double c = z * std::sqrt((n - 4.0) / (n - z * z));
  const double delta = 0.5 * std::sqrt(n * b.interaction.information);
  const auto upper = [&](double d) {
    return boost::math::cdf(boost::math::complement(boost::math::non_central_t(n - 4.0, d), c));
  };
  EXPECT_NEAR(power_of(linear_score_power, b, n, 0.05, Tail::both, Approximation::local),
              upper(delta) + upper(-delta), kTailTolerance);
  // At n <= zalpha² the statistic n·F/(nu + F) < n cannot pass zalpha².
  EXPECT_EQ(power_of(linear_score_power, b, 5.0, 1e-3, Tail::both, Approximation::local), 0.0);
}

TEST(LinearPower, JointTestIsTheNoncentralFWithTwoAndNuDegrees) {
  const Built b = built(G::additive, 0.3, E::binary, 0.4, 0.2, 0.3);
  const double n = 400.0;
  const double nu = n - 4.0;
  double critical = 0.0;
  ASSERT_TRUE(linear_joint_critical_value(nu, 0.05, critical));
  EXPECT_NEAR(critical,
              boost::math::quantile(boost::math::complement(boost::math::fisher_f(2.0, nu), 0.05)),
              1e-13 * critical);
  const double lambda = n * b.joint.information;
  EXPECT_NEAR(power_of(linear_joint_power, b, n, 0.05, Tail::both, Approximation::local),
              boost::math::cdf(
                  boost::math::complement(boost::math::non_central_f(2.0, nu, lambda), critical)),
              1e-15);
}

// Without interaction (and, for the joint test, without the genotype's effect) the sample's
// covariates change nothing: every test, tail and approximation has its size, at every n.
TEST(LinearPower, EveryTestHasItsSizeWithoutEffects) {
  const Built b = built(G::recessive, 0.3, E::binary, 0.4, 0.0, 0.0);
  for (Approximation approximation : {Approximation::local, Approximation::fixed}) {
    for (double n : {30.0, 104.0, 5000.0}) {
      for (double alpha : {0.05, 5e-8}) {
        EXPECT_NEAR(power_of(linear_t_power, b, n, alpha, Tail::upper, approximation), alpha / 2.0,
                    kTailTolerance * alpha)
            << n;
        EXPECT_NEAR(power_of(linear_t_power, b, n, alpha, Tail::both, approximation), alpha,
                    kTailTolerance * alpha)
            << n;
        EXPECT_NEAR(power_of(linear_joint_power, b, n, alpha, Tail::both, approximation), alpha,
                    1e-14 * alpha)
            << n;
      }
    }
  }
}

// The fixed alternative: large effects of a rare recessive genotype in a small sample, where
// the sample's information varies most, lose power against the expected design's (the
// simulation agrees with the fixed figure, tests/solve/quantitative_simulation_test.cpp);
// in a genome-wide sample the two agree to the fourth decimal.
TEST(LinearPower, FixedAlternativeLowersTheLocalPowerWhereTheSampleVaries) {
  const Built rare = built(G::recessive, 0.2, E::normal, 0.0, 0.0, 1.0);
  const double local =
      power_of(linear_t_power, rare, 200.0, 0.05, Tail::both, Approximation::local);
  const double fixed =
      power_of(linear_t_power, rare, 200.0, 0.05, Tail::both, Approximation::fixed);
  EXPECT_LT(fixed, local - 0.1);
  const Built common = built(G::additive, 0.3, E::binary, 0.4, 0.0, 0.05);
  const double n = 157164.0;
  EXPECT_NEAR(power_of(linear_t_power, common, n, 5e-8, Tail::both, Approximation::fixed),
              power_of(linear_t_power, common, n, 5e-8, Tail::both, Approximation::local), 1e-4);
}

}  // namespace
}  // namespace gxeplan
