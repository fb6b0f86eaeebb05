// The joint test's critical value and power: the chi-square(2) quantile is -2·log(alpha);
// the fixed alternative's form at s = 1 is the non-central chi-square's tail itself, which
// the local form takes from Boost.Math, and at mu = 0 the size.

#include "solve/joint_power.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gxeplan {
namespace {

TEST(JointPower, TheCriticalValueIsMinusTwiceTheLogOfTheLevel) {
  for (double alpha : {0.2, 0.05, 0.01, 5e-8, 1e-300}) {
    double c = 0.0;
    ASSERT_TRUE(joint_critical_value(alpha, c)) << alpha;
    EXPECT_NEAR(c / (-2.0 * std::log(alpha)), 1.0, 1e-14) << alpha;
  }
  double c = 0.0;
  EXPECT_FALSE(joint_critical_value(0.0, c));
  EXPECT_FALSE(joint_critical_value(1.0, c));
  EXPECT_FALSE(joint_critical_value(std::nan(""), c));
}

// Thirty Gauss-Legendre nodes over the angle: measured agreement 2.2e-16 at most.
constexpr double kRuleTolerance = 1e-13;

TEST(JointPower, TheFixedFormAtUnitSpreadIsTheNonCentralChiSquare) {
  for (double alpha : {0.2, 0.05, 1e-3, 5e-8}) {
    double c = 0.0;
    ASSERT_TRUE(joint_critical_value(alpha, c));
    EXPECT_NEAR(joint_fixed_power(0.0, 1.0, c), alpha, kRuleTolerance * alpha);
    EXPECT_NEAR(joint_local_power(0.0, c), alpha, kRuleTolerance * alpha);
    for (double mu : {0.1, 0.5, 1.0, 2.0, 3.0, 4.5, 6.0, 8.0, 12.0}) {
      EXPECT_NEAR(joint_fixed_power(mu, 1.0, c), joint_local_power(mu * mu, c), kRuleTolerance)
          << "alpha " << alpha << " mu " << mu;
    }
  }
}

// A wider spread along the alternative lowers a high power and raises a low one, as for a
// normal statistic: the power at spread s lies between the two one-tailed tails' bounds.
TEST(JointPower, AWiderSpreadMovesThePowerTowardOneHalfOfItsTails) {
  double c = 0.0;
  ASSERT_TRUE(joint_critical_value(0.05, c));
  const double high = 4.0;  // power about 0.97 at s = 1
  EXPECT_LT(joint_fixed_power(high, 1.2, c), joint_fixed_power(high, 1.0, c));
  EXPECT_GT(joint_fixed_power(high, 0.8, c), joint_fixed_power(high, 1.0, c));
  const double low = 1.0;  // power about 0.13
  EXPECT_GT(joint_fixed_power(low, 1.2, c), joint_fixed_power(low, 1.0, c));
}

}  // namespace
}  // namespace gxeplan
