// Student's t tails of the t test's power: the Gauss-Hermite rules against Boost.Math's
// non-central t series over the degrees of freedom, levels and non-centralities of planning,
// the quantile against Boost's, and the Cornish-Fisher guess the quantile starts from.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "solve/student_t.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/math/distributions/non_central_t.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <cmath>

namespace gxeplan {
namespace {

// Measured: the rules' tails within 1.7e-14 of Boost's over the grid below, the largest at
// 1e7 degrees of freedom, where the tail at 40 digits (tools/student_t_reference.py) sides
// with the rule: P(T > 3.2905277044652226) at nu 1e7 and delta 3 is 0.385706341147515983,
// the rule's 0.385706341147516010 and Boost's 0.385706341147498740.
constexpr double kTailTolerance = 2e-14;
// The rule's quantile, by Newton's method on the rule's tail, within 3.5e-13 of Boost's,
// relative (at 150 degrees of freedom and a size of 5e-13, where the rule's tail, within
// 1e-15 absolute, is 2e-3 relative).
constexpr double kQuantileTolerance = 5e-13;

double z_of(double size) {
  return boost::math::quantile(boost::math::complement(boost::math::normal(), size));
}

TEST(StudentT, RulesGiveBoostsTailsOverTheDegreesLevelsAndNoncentralitiesOfPlanning) {
  double worst = 0.0;
  for (double nu :
       {30.0, 35.0, 50.0, 99.0, 100.0, 150.0, 300.0, 999.0, 1000.0, 3000.0, 1e4, 1e5, 1e6, 1e7}) {
    for (double alpha : {0.2, 0.05, 1e-3, 5e-8, 1e-12}) {
      const double z = z_of(alpha / 2.0);
      const StudentT t(nu, t_quantile_guess(nu, z));
      const double c =
          boost::math::quantile(boost::math::complement(boost::math::students_t(nu), alpha / 2.0));
      for (double delta : {-3.0, 0.0, 0.5, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 8.0, 12.0, 20.0}) {
        const double boost_tail =
            delta == 0.0 ? boost::math::cdf(boost::math::complement(boost::math::students_t(nu), c))
                         : boost::math::cdf(
                               boost::math::complement(boost::math::non_central_t(nu, delta), c));
        const double tail = t.upper(delta, c);
        worst = std::max(worst, std::fabs(tail - boost_tail));
        EXPECT_NEAR(tail, boost_tail, kTailTolerance)
            << "nu " << nu << ", alpha " << alpha << ", delta " << delta;
      }
    }
  }
  EXPECT_GT(worst, 0.0);  // the rules ran, rather than Boost itself
}

TEST(StudentT, QuantileIsBoostsAndItsTailTheSize) {
  for (double nu : {1.0, 5.0, 29.0, 30.0, 99.0, 100.0, 150.0, 1000.0, 1e5, 1e7}) {
    for (double alpha : {0.2, 0.05, 1e-3, 5e-8, 1e-12}) {
      const double size = alpha / 2.0;
      const double z = z_of(size);
      const StudentT t(nu, t_quantile_guess(nu, z));
      double c = 0.0;
      ASSERT_TRUE(t.quantile(size, z, c)) << nu << " " << alpha;
      const double expected =
          boost::math::quantile(boost::math::complement(boost::math::students_t(nu), size));
      EXPECT_NEAR(c, expected, kQuantileTolerance * expected) << nu << " " << alpha;
      EXPECT_NEAR(t.upper(0.0, c), size, kTailTolerance) << nu << " " << alpha;
    }
  }
}

// Fisher's expansion to 1/nu⁴ from 100 degrees of freedom: the guess Newton's method needs
// two or three steps from (measured: 2.9e-6 relative at 100 degrees and a size of 5e-13,
// 3e-11 from 1000).
TEST(StudentT, CornishFisherGuessLiesWithinAHundredThousandthOfTheQuantile) {
  for (double nu : {100.0, 1000.0, 1e5}) {
    for (double size : {0.1, 0.025, 2.5e-8, 5e-13}) {
      const double expected =
          boost::math::quantile(boost::math::complement(boost::math::students_t(nu), size));
      EXPECT_NEAR(t_quantile_guess(nu, z_of(size)), expected, 1e-5 * expected) << nu << " " << size;
    }
  }
}

// Below kRuleDegrees, and beyond a rule's reach, the tails are Boost's own (in double
// arithmetic), bit for bit.
TEST(StudentT, FewDegreesAndFarCriticalValuesAreBoostsOwn) {
  using Policy = boost::math::policies::policy<boost::math::policies::promote_double<false>>;
  const auto boost_upper = [](double nu, double delta, double c) {
    return boost::math::cdf(boost::math::complement(
        boost::math::non_central_t_distribution<double, Policy>(nu, delta), c));
  };
  const StudentT few(20.0, 3.0);
  EXPECT_EQ(few.upper(2.0, 3.0), boost_upper(20.0, 2.0, 3.0));
  // 1.4·sqrt(2·30) = 10.8: a critical value of 11 at 30 degrees of freedom is beyond the rules.
  const StudentT far(30.0, 11.0);
  EXPECT_EQ(far.upper(10.0, 11.0), boost_upper(30.0, 10.0, 11.0));
}

}  // namespace
}  // namespace gxeplan
