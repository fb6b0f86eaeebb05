// The critical value of the test for a two-sided level.

#include "solve/critical_value.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/state/engine_state.h"

namespace gxeplan {
namespace {

TEST(CriticalValue, TheDefaultLevelGivesTheCalculatorsConstantExactly) {
  double z = 0.0;
  ASSERT_TRUE(critical_value(0.05, z));
  EXPECT_EQ(z, kZalpha);
}

// Expected values: Python's statistics.NormalDist().inv_cdf(alpha/2) (Wichura's AS 241,
// about 1e-16 relative), negated. Boost and AS 241 agree to a few ulps.
TEST(CriticalValue, OtherLevelsGiveTheUpperHalfLevelNormalQuantile) {
  constexpr double kQuantileTolerance = 1e-12;
  const std::pair<double, double> cases[] = {
      {5e-8, 5.451310437845481},
      {0.01, 2.5758293035489},
      {0.1, 1.6448536269514726},
  };
  for (const auto& [alpha, expected] : cases) {
    double z = 0.0;
    ASSERT_TRUE(critical_value(alpha, z)) << alpha;
    EXPECT_NEAR(z, expected, kQuantileTolerance) << alpha;
  }
}

TEST(CriticalValue, RefusesLevelsOutsideTheOpenUnitIntervalAndOnesWithoutAQuantile) {
  for (double alpha : {0.0, 1.0, -0.05, 1.5, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::denorm_min()}) {
    double z = 7.0;
    EXPECT_FALSE(critical_value(alpha, z)) << alpha;
    EXPECT_EQ(z, 7.0);
  }
}

}  // namespace
}  // namespace gxeplan
