// The joint test's critical value and power: the chi-square(2) quantile is -2·log(alpha);
// the local form is the non-central chi-square's tail, against the integral of its density
// (tools/noncentral_chi_square_reference.py); the fixed alternative's form at s = 1 is that
// tail itself, and at mu = 0 the size.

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

struct TailCase {
  double alpha;
  double lambda;
  double tail;  // P(chi²_2(lambda) > -2·log(alpha)), to 17 digits
};

// Measured: within 2.1e-15 of each value, relative to it (the reference's 1 excepted).
TEST(JointPower, TheLocalPowerIsTheNonCentralChiSquaresTail) {
  const TailCase cases[] = {
      {0.2, 0.0, 2.0000000000000002e-1},    {0.2, 0.01, 2.0160865099128909e-1},
      {0.2, 0.5, 2.7837324427525802e-1},    {0.2, 2.0, 4.8420738654577938e-1},
      {0.2, 8.0, 8.9670485753548301e-1},    {0.2, 20.0, 9.9783238450704532e-1},
      {0.2, 50.0, 9.9999996828645411e-1},   {0.2, 150.0, 1.0},
      {0.05, 0.0, 5.0000000000000007e-2},   {0.05, 0.01, 5.0749863679648905e-2},
      {0.05, 0.5, 8.9585331025205351e-2},   {0.05, 2.0, 2.2554491576956379e-1},
      {0.05, 8.0, 7.1756434039010203e-1},   {0.05, 20.0, 9.8521446673031449e-1},
      {0.05, 50.0, 9.9999892767352311e-1},  {0.05, 150.0, 1.0},
      {0.001, 0.0, 1.0000000000000002e-3},  {0.001, 0.01, 1.0347509553976035e-3},
      {0.001, 0.5, 3.2925251387620231e-3},  {0.001, 2.0, 1.8467034586841087e-2},
      {0.001, 8.0, 2.3199687962876649e-1},  {0.001, 20.0, 8.1029237426123963e-1},
      {0.001, 50.0, 9.9972040780798667e-1}, {0.001, 150.0, 1.0},
      {5e-08, 0.0, 5.0000000000000053e-8},  {5e-08, 0.01, 5.4281171515211682e-8},
      {5e-08, 0.5, 5.3509972779900502e-7},  {5e-08, 2.0, 1.2180721692669968e-5},
      {5e-08, 8.0, 2.1992368369391696e-3},  {5e-08, 20.0, 1.0975694455653601e-1},
      {5e-08, 50.0, 9.1163051072146208e-1}, {5e-08, 150.0, 9.9999999996168669e-1},
  };
  for (const TailCase& t : cases) {
    double c = 0.0;
    ASSERT_TRUE(joint_critical_value(t.alpha, c));
    EXPECT_NEAR(joint_local_power(t.lambda, c) / t.tail, 1.0, 5e-15)
        << "alpha " << t.alpha << " lambda " << t.lambda;
  }
  // Far beyond the critical value the power is 1; a non-centrality that is no number has
  // none.
  double c = 0.0;
  ASSERT_TRUE(joint_critical_value(0.05, c));
  EXPECT_EQ(joint_local_power(1e6, c), 1.0);
  EXPECT_EQ(joint_local_power(1e300, c), 1.0);
  EXPECT_TRUE(std::isnan(joint_local_power(std::nan(""), c)));
  EXPECT_TRUE(std::isnan(joint_local_power(-1.0, c)));
}

// Thirty Gauss-Legendre nodes: measured agreement 2.2e-16 at most.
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
