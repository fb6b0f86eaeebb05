// Tests of interaction_power and power_computable: the determinant and cofactor of exact
// matrices, the balanced study, the saturated model of two levels, and extreme inputs.

#include "engine/interaction_power.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/evaluate_power.h"
#include "engine/normal_tail.h"
#include "tests/support/study_builder.h"

namespace gxeplan {
namespace {

// The 4 × 4 inversion by cofactors loses a few digits to cancellation among its 24
// products; measured up to 4e-14 on these studies, allowed 1e-12.
constexpr double kInversionTolerance = 1e-12;
// zpow = sqrt(v)·zalpha/sqrt(v) may be off zalpha by an ulp or two; the tail moves by the
// density times that, relative 1e-15, on top of the routine's own 2e-15.
constexpr double kNullPowerTolerance = 5e-15 * 0.025;

InfoMatrix matrix_of(const double (&a)[4][4]) {
  InfoMatrix m;
  for (int r = 1; r <= 4; ++r) {
    for (int s = 1; s <= 4; ++s) m(r, s) = a[r - 1][s - 1];
  }
  return m;
}

PowerValues evaluate(const StudyParams& s, double ntot, ExpectedCounts* counts_out = nullptr) {
  const CellModel model = make_model(s);
  ExpectedCounts counts{};
  PowerValues values{};
  evaluate_power(model, kZalpha, ntot, counts, values);
  if (counts_out != nullptr) *counts_out = counts;
  return values;
}

double upper_tail(double z) {
  double lower = 0.0, upper = 0.0, density = 0.0;
  cumnorm(z, lower, upper, density);
  return upper;
}

TEST(InteractionPower, IntegerMatricesGiveExactDeterminantsAndCofactors) {
  // Integers without zeros, not symmetric: a wrong sign or index in any of the 24 products
  // changes the determinant. Reference values by exact integer arithmetic.
  // clang-format off
  const double general[4][4] = {{2, 5, 1, -1},
                                {4, 1, -2, 3},
                                {-3, 2, 6, 1},
                                {1, -2, 3, 7}};
  const double diagonal[4][4] = {{9, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 16}};
  // clang-format on
  PowerValues values{};
  interaction_power(matrix_of(diagonal), matrix_of(general), 0.1, kZalpha, values);
  EXPECT_EQ(values.det0, 92.0);
  EXPECT_EQ(values.varint0, -59.0 / 92.0);
  EXPECT_EQ(values.det1, 576.0);
  EXPECT_EQ(values.varint1, 1.0 / 16.0);
  EXPECT_FALSE(power_computable(values));  // a negative variance
}

TEST(InteractionPower, NullVarianceScalesTheCriticalValueAndTheAlternativeOneDivides) {
  const double null4[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 4}};
  const double alt16[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 16}};
  const double betaint = 0.3;
  PowerValues values{};
  const double power =
      interaction_power(matrix_of(alt16), matrix_of(null4), betaint, kZalpha, values);
  EXPECT_EQ(values.varint0, 0.25);
  EXPECT_EQ(values.varint1, 1.0 / 16);
  EXPECT_EQ(values.zpow, 4 * (0.5 * kZalpha - betaint));  // (sqrt(1/4)·zalpha − b)/sqrt(1/16)
  EXPECT_EQ(power, upper_tail(values.zpow));
  EXPECT_EQ(values.power, power);
  EXPECT_TRUE(power_computable(values));
}

TEST(InteractionPower, BalancedStudyHasVariancesSixtyFourOverTheTotal) {
  const double ntot = 400;  // n = 100 per cell; every value below is exact in binary
  const PowerValues values = evaluate(kBalancedStudy, ntot);
  const double n = ntot / 4;
  EXPECT_EQ(values.det0, n * n * n * n / 256);
  EXPECT_EQ(values.det1, n * n * n * n / 256);
  EXPECT_EQ(values.varint0, 64 / ntot);
  EXPECT_EQ(values.varint1, 64 / ntot);
  EXPECT_NEAR(values.power, 0.025, kNullPowerTolerance);
}

TEST(InteractionPower, SaturatedTwoLevelModelHasTheVarianceOfTheLogRatioOfOddsRatios) {
  // With k = 2 the alternative model fits the 4 cells exactly, and the variance of its
  // interaction is the sum of 1/count over the 8 case and control cells.
  const StudyParams studies[] = {
      {2, 0.3, 2, 1.5, 2, 3}, {2, 0.1, 0.5, 0.4, 5, 0.2}, {2, 0.8, 1, 10, 0.1, 1}};
  for (const StudyParams& s : studies) {
    SCOPED_TRACE(s.probg);
    ExpectedCounts counts{};
    const PowerValues values = evaluate(s, 1500, &counts);
    double sum = 0.0;
    for (int j = 1; j <= 2; ++j) {
      for (int i = 1; i <= 2; ++i) sum += 1 / counts.case1(j, i) + 1 / counts.ctl1(j, i);
    }
    EXPECT_NEAR(values.varint1, sum, kInversionTolerance * sum);
  }
}

TEST(InteractionPower, NoInteractionGivesTheNullTailAtEverySampleSize) {
  for (double ntot : {10.0, 250.0, 1e4, 3.3e7}) {
    SCOPED_TRACE(ntot);
    const PowerValues values = evaluate({4, 0.3, 1, 1.5, 2, 1}, ntot);
    EXPECT_EQ(values.varint0, values.varint1);
    EXPECT_NEAR(values.power, upper_tail(kZalpha), kNullPowerTolerance);
  }
}

TEST(InteractionPower, DoublingTheSampleHalvesBothVariancesExactly) {
  const StudyParams s{6, 0.2, 1.5, 2, 1.5, 2.5};
  const PowerValues once = evaluate(s, 812.25);
  const PowerValues twice = evaluate(s, 2 * 812.25);
  EXPECT_EQ(twice.det0, 16 * once.det0);
  EXPECT_EQ(twice.det1, 16 * once.det1);
  EXPECT_EQ(twice.varint0, once.varint0 / 2);
  EXPECT_EQ(twice.varint1, once.varint1 / 2);
}

TEST(InteractionPower, PowerRisesWithThePositiveInteractionAndFallsWithTheNegative) {
  double rising = 0.0;
  double falling = 1.0;
  for (double ntot : {100.0, 400.0, 1600.0, 6400.0, 25600.0}) {
    const double up = evaluate({4, 0.3, 1, 1.5, 2, 2}, ntot).power;
    const double down = evaluate({4, 0.3, 1, 1.5, 2, 0.5}, ntot).power;
    EXPECT_GT(up, rising);
    EXPECT_LT(down, falling);
    rising = up;
    falling = down;
  }
  EXPECT_GT(rising, 0.99);
  EXPECT_LT(falling, 1e-6);
}

TEST(InteractionPower, ComputableOnlyWithFinitePositiveDeterminantsAndVariances) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const PowerValues good = evaluate({4, 0.3, 1, 1.5, 2, 2}, 500);
  EXPECT_TRUE(power_computable(good));
  double PowerValues::*const fields[] = {&PowerValues::det0, &PowerValues::det1,
                                         &PowerValues::varint0, &PowerValues::varint1};
  for (double PowerValues::*field : fields) {
    for (double bad : {0.0, -0.0, -1.0, inf, nan}) {
      PowerValues v = good;
      v.*field = bad;
      EXPECT_FALSE(power_computable(v)) << bad;
    }
  }
  PowerValues v = good;
  v.zpow = nan;
  EXPECT_FALSE(power_computable(v));
  v.zpow = inf;  // an infinite point still has a tail
  EXPECT_TRUE(power_computable(v));
}

TEST(InteractionPower, InputsAtTheLimitsOfTheRealRangeAreReportedNotComputable) {
  const StudyParams studies[] = {{4, 0.3, 1, 1e300, 2, 2},
                                 {4, 0.3, 1, 1.5, 1e300, 2},
                                 {4, 0.3, 1, 1.5, 2, 1e300},
                                 {2, 0.3, 1e-300, 1.5, 2, 2},
                                 {4, 0.3, 1e300, 1.5, 2, 2},
                                 {4, 1e-300, 1, 1.5, 2, 2},
                                 {10, 0.3, 1, 1e-300, 1e-300, 1e-300}};
  for (const StudyParams& s : studies) {
    SCOPED_TRACE(testing::Message() << s.oretb << " " << s.orgtb << " " << s.orintb << " c " << s.c
                                    << " probg " << s.probg);
    const CellModel model = make_model(s);
    ExpectedCounts counts{};
    PowerValues values{};
    const bool computable = evaluate_power(model, kZalpha, 1000, counts, values);
    EXPECT_FALSE(computable);
  }
}

}  // namespace
}  // namespace gxeplan
