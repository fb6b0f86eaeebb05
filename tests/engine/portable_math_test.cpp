// Tests of engine/portable_math.h against the C library's own functions, which are within
// an ulp of the true values: the forms built from exp, log and pow keep their accuracy,
// and their ends and special values are those of the functions they stand for.

#include "engine/portable_math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <string_view>

namespace gxeplan {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// The distance in ulps between two finite doubles of one sign.
std::int64_t ulps_apart(double a, double b) {
  std::int64_t x = 0, y = 0;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x > y ? x - y : y - x;
}

struct Sweep {
  const char* name;
  double (*portable)(double);
  double (*library)(double);
  double lo, hi;  // the arguments, of magnitudes down to 2^-60 times these
  std::int64_t most_ulps;
};

// Measured over these arguments: each within 2 ulps of the library.
TEST(PortableMath, StaysWithinAFewUlpsOfTheLibraryOverItsRange) {
  const Sweep sweeps[] = {
      {"log1p", log1p_portable, [](double x) { return std::log1p(x); }, -0.999, 50.0, 4},
      {"expm1", expm1_portable, [](double x) { return std::expm1(x); }, -40.0, 40.0, 4},
      {"sin", sin_portable, [](double x) { return std::sin(x); }, -1.5707963, 1.5707963, 3},
      {"asin", asin_portable, [](double x) { return std::asin(x); }, -0.95, 0.95, 4},
      {"log10", log10_portable, [](double x) { return std::log10(x); }, 1e-300, 1e300, 3},
  };
  std::mt19937_64 random(20261225);
  std::uniform_real_distribution<double> share(0.0, 1.0);
  std::uniform_int_distribution<int> scale(0, 60);
  for (const Sweep& s : sweeps) {
    std::int64_t worst = 0;
    for (int n = 0; n < 200000; ++n) {
      double x = 0.0;
      if (s.name == std::string_view("log10")) {
        x = std::exp(std::log(s.lo) + share(random) * (std::log(s.hi) - std::log(s.lo)));
      } else {
        x = std::ldexp(s.lo + share(random) * (s.hi - s.lo), -scale(random));
      }
      const double expected = s.library(x);
      if (expected == 0.0) continue;
      worst = std::max(worst, ulps_apart(s.portable(x), expected));
    }
    EXPECT_LE(worst, s.most_ulps) << s.name;
  }
}

TEST(PortableMath, EndsAndSpecialValues) {
  EXPECT_EQ(log1p_portable(0.0), 0.0);
  EXPECT_EQ(log1p_portable(1e-300), 1e-300);  // below half an ulp of 1: x itself
  EXPECT_EQ(log1p_portable(-1.0), -kInf);
  EXPECT_EQ(log1p_portable(kInf), kInf);
  EXPECT_TRUE(std::isnan(log1p_portable(-2.0)));
  EXPECT_EQ(expm1_portable(0.0), 0.0);
  EXPECT_EQ(expm1_portable(1e-300), 1e-300);
  EXPECT_EQ(expm1_portable(-800.0), -1.0);
  EXPECT_EQ(expm1_portable(800.0), kInf);
  EXPECT_EQ(log1p_exp(-800.0), 0.0);
  EXPECT_EQ(log1p_exp(800.0), 800.0);  // no overflow of e^800
  EXPECT_EQ(asin_portable(0.0), 0.0);
  EXPECT_EQ(sin_portable(0.0), 0.0);
  EXPECT_EQ(asin_portable(1.0), std::numbers::pi / 2.0);
  EXPECT_EQ(asin_portable(-1.0), -std::numbers::pi / 2.0);
}

// Beyond 0.95, up to ±1, where a bivariate orthant's correlation may lie, by the
// half-angle identity: within a few ulps still.
TEST(PortableMath, ArcSineHoldsUpToOne) {
  std::int64_t worst = 0;
  for (int n = 0; n <= 100000; ++n) {
    const double x = 0.95 + 0.05 * n / 100000.0;
    worst = std::max({worst, ulps_apart(asin_portable(x), std::asin(x)),
                      ulps_apart(asin_portable(-x), std::asin(-x))});
  }
  EXPECT_LE(worst, 4);
}

// A floor or a ceiling of log10 at a power of ten, as a chart's ticks take it, is that
// power: log(x)/ln 10 alone gives 2.9999999999999996 at 1000.
TEST(PortableMath, Log10IsExactAtEveryPowerOfTen) {
  for (int n = -307; n <= 308; ++n) {
    const double x = std::pow(10.0, n);
    EXPECT_EQ(log10_portable(x), static_cast<double>(n)) << n;
  }
}

}  // namespace
}  // namespace gxeplan
