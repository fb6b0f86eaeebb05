// Tests of cumnorm. The reference tails and densities were computed with 50 significant
// digits by mpmath (tools/normal_tail_reference.py), each z taken as the exact double.

#include "engine/normal_tail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/state/engine_state.h"

namespace gxeplan {
namespace {

// Both tails are within 1.4e-16 of the true values everywhere (rounding of a value near
// 0.5 is 5.6e-17); this bounds the rational approximation near the centre.
constexpr double kAbsoluteTolerance = 2e-16;
// Relative error of the smaller tail, by region. Below |z| = 2 only rounding counts.
constexpr double kCentralTolerance = 2e-15;
// From 2 up to the cut-off the approximation's own error grows to 2.9e-9.
constexpr double kRationalTailTolerance = 3e-9;
// The continued fraction, cut after four partial numerators, is within 9e-9 near 7.8.
constexpr double kContinuedFractionTolerance = 1e-8;

struct TailCase {
  double z;
  double upper;  // P(Z > z)
  double density;
};

// clang-format off
constexpr TailCase kReference[] = {
    {0.0, 5.0e-1, 3.9894228040143268e-1},
    {0.25, 4.0129367431707628e-1, 3.8666811680284921e-1},
    {0.5, 3.085375387259869e-1, 3.5206532676429948e-1},
    {1.0, 1.5865525393145705e-1, 2.4197072451914335e-1},
    {1.5, 6.6807201268858066e-2, 1.2951759566589173e-1},
    {1.959963984540055, 2.4999999999999959e-2, 5.8445069805035281e-2},
    {2.0, 2.2750131948179207e-2, 5.3990966513188052e-2},
    {2.5, 6.2096653257761352e-3, 1.7528300493568537e-2},
    {3.0, 1.3498980316300945e-3, 4.4318484119380072e-3},
    {4.0, 3.1671241833119921e-5, 1.3383022576488535e-4},
    {5.0, 2.8665157187919391e-7, 1.4867195147342977e-6},
    {6.0, 9.8658764503769814e-10, 6.0758828498232855e-9},
    {7.0, 1.279812543885835e-12, 9.1347204083645933e-12},
    {7.0703125, 7.7292588826839032e-13, 5.5701565468078873e-12},
    {7.071, 7.6910569813185579e-13, 5.5431452966067304e-12},
    {7.25, 2.0838581586720694e-13, 1.538537950561275e-12},
    {8.0, 6.2209605742717841e-16, 5.0522710835368923e-15},
    {10.0, 7.6198530241605261e-24, 7.6945986267064193e-23},
    {15.0, 3.6709661993127509e-51, 5.5307095498444162e-50},
    {20.0, 2.7536241186062337e-89, 5.5209483621597632e-88},
    {30.0, 4.9067139271481871e-198, 1.4736461348785475e-196},
    {37.0, 5.7255712225245768e-300, 2.1200065515246056e-298},
};
// clang-format on

double relative_tolerance(double x) {
  if (x < 2.0) return kCentralTolerance;
  if (x < 7.071) return kRationalTailTolerance;
  return kContinuedFractionTolerance;
}

struct Tails {
  double lower;
  double upper;
  double density;
};

Tails tails_at(double z) {
  Tails t{};
  cumnorm(z, t.lower, t.upper, t.density);
  return t;
}

TEST(NormalTail, SmallerTailMatchesHighPrecisionValuesOnBothSides) {
  for (const TailCase& c : kReference) {
    SCOPED_TRACE(c.z);
    const double tol = relative_tolerance(c.z) * c.upper;
    const Tails right = tails_at(c.z);
    EXPECT_NEAR(right.upper, c.upper, tol);
    EXPECT_NEAR(right.upper, c.upper, kAbsoluteTolerance);
    EXPECT_NEAR(right.lower, 1.0 - c.upper, kAbsoluteTolerance);
    EXPECT_NEAR(right.density, c.density, kCentralTolerance * c.density);
    const Tails left = tails_at(-c.z);
    EXPECT_NEAR(left.lower, c.upper, tol);
  }
}

TEST(NormalTail, MirroredPointsGiveMirroredResultsBitForBit) {
  const double points[] = {0.125, 0.7,   1.959963984540055,
                           3.3,   6.999, 7.071,
                           9.5,   36.9,  37.0,
                           37.5,  1e10,  std::numeric_limits<double>::infinity()};
  for (double z : points) {
    SCOPED_TRACE(z);
    const Tails right = tails_at(z);
    const Tails left = tails_at(-z);
    EXPECT_EQ(right.lower, left.upper);
    EXPECT_EQ(right.upper, left.lower);
    EXPECT_EQ(right.density, left.density);
  }
}

TEST(NormalTail, ZeroOfEitherSignSplitsTheMassInHalvesExactly) {
  for (double z : {0.0, -0.0}) {
    const Tails t = tails_at(z);
    EXPECT_EQ(t.lower, 0.5);
    EXPECT_EQ(t.upper, 0.5);
    EXPECT_EQ(t.density, 1.0 / 2.506628274631001);
  }
}

TEST(NormalTail, CriticalValueLeavesTwoAndAHalfPercentAbove) {
  // The critical value of the power test, to the precision of the routine near the centre.
  EXPECT_NEAR(tails_at(kZalpha).upper, 0.025, 1e-15 * 0.025);
}

TEST(NormalTail, ThirtySevenIsStillComputedAndAnythingBeyondIsTheLimit) {
  const Tails at37 = tails_at(37.0);
  EXPECT_GT(at37.upper, 0.0);
  EXPECT_EQ(at37.lower, 1.0);
  EXPECT_GT(at37.density, 0.0);

  const double inf = std::numeric_limits<double>::infinity();
  for (double z : {std::nextafter(37.0, inf), 40.0, 1e300, inf}) {
    SCOPED_TRACE(z);
    const Tails right = tails_at(z);
    EXPECT_EQ(right.lower, 1.0);
    EXPECT_EQ(right.upper, 0.0);
    EXPECT_EQ(right.density, 0.0);
    const Tails left = tails_at(-z);
    EXPECT_EQ(left.lower, 0.0);
    EXPECT_EQ(left.upper, 1.0);
    EXPECT_EQ(left.density, 0.0);
  }
}

TEST(NormalTail, FarFromTheCentreTheLargerTailRoundsToOneAndTheSmallerKeepsItsValue) {
  const Tails right = tails_at(10.0);
  EXPECT_EQ(right.lower, 1.0);
  EXPECT_GT(right.upper, 7e-24);
  const Tails left = tails_at(-10.0);
  EXPECT_EQ(left.upper, 1.0);
  EXPECT_GT(left.lower, 7e-24);
}

TEST(NormalTail, SwitchToTheContinuedFractionHappensAtTheCutOffItself) {
  // The two formulas differ by parts in a billion at 7.071, while neighbouring doubles on
  // one side differ by parts in 1e15: the jump shows on which side of 7.071 each lies.
  const double cut = 7.071;
  const double below = std::nextafter(cut, 0.0);
  const double above = std::nextafter(cut, 8.0);
  const double at = tails_at(cut).upper;
  const double jump = std::fabs(tails_at(below).upper - at) / at;
  const double smooth = std::fabs(tails_at(above).upper - at) / at;
  EXPECT_GT(jump, 1e-10);
  EXPECT_LT(smooth, 1e-13);
}

}  // namespace
}  // namespace gxeplan
