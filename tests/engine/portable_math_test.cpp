// The engine's own sine and arc sine against the standard library's (glibc's, within an
// ulp of the true values) over their whole ranges, and at the points where their forms
// meet; their identities.

#include "engine/portable_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace gxeplan {
namespace {

// Both are within a few ulps of the true values: 4 ulps of 1 apart at most.
constexpr double kUlps = 4.0 * 2.220446049250313e-16;

TEST(PortableMath, TheSineIsTheLibrarysOverItsRange) {
  for (int i = -1600; i <= 1600; ++i) {
    const double x = i / 1000.0;
    EXPECT_NEAR(portable_sin(x), std::sin(x), kUlps * std::fmax(std::fabs(std::sin(x)), 1e-3)) << x;
  }
  EXPECT_EQ(portable_sin(0.0), 0.0);
  EXPECT_EQ(portable_sin(-0.25), -portable_sin(0.25));
  EXPECT_TRUE(std::isnan(portable_sin(1.7)));
}

TEST(PortableMath, TheArcSineIsTheLibrarysAndInvertsTheSine) {
  for (int i = -1000; i <= 1000; ++i) {
    const double x = i / 1000.0;
    EXPECT_NEAR(portable_asin(x), std::asin(x), kUlps * std::fmax(std::fabs(std::asin(x)), 1e-3))
        << x;
  }
  for (const double x : {0.5, std::nextafter(0.5, 1.0), 0.999999, 1.0}) {
    EXPECT_NEAR(portable_asin(x), std::asin(x), kUlps * 2.0) << x;
  }
  EXPECT_NEAR(portable_asin(1.0), std::numbers::pi / 2.0, 1e-16);
  for (const double t : {0.1, 0.7, 1.2, 1.5}) EXPECT_NEAR(portable_asin(portable_sin(t)), t, 1e-14);
  EXPECT_TRUE(std::isnan(portable_asin(1.0000001)));
}

}  // namespace
}  // namespace gxeplan
