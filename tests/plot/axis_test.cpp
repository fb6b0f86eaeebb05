#include "plot/axis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

// Every expected value here is worked out by hand from the rule it tests: Heckbert's
// thresholds, the multiples of a step, digits grouped in threes, the mantissas of a
// logarithmic axis times the powers of ten.

namespace gxeplan::plot {
namespace {

std::vector<std::string> labels(const std::vector<Tick>& ticks) {
  std::vector<std::string> out;
  for (const Tick& tick : ticks) out.push_back(tick.label);
  return out;
}

TEST(FormatNumber, GroupsThousandsWithCommasAndKeepsTheDecimals) {
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {0, 0, "0"},
      {999, 0, "999"},
      {1000, 0, "1,000"},
      {12500, 0, "12,500"},
      {100000, 0, "100,000"},
      {1234567, 0, "1,234,567"},
      {1e15, 0, "1,000,000,000,000,000"},
      {-999, 0, "-999"},
      {-12500, 0, "-12,500"},
      {-1234567, 0, "-1,234,567"},
      {0.25, 2, "0.25"},
      {123, 2, "123.00"},
      {1234.5, 1, "1,234.5"},
      {999.5, 1, "999.5"},
      {-1234567.891, 3, "-1,234,567.891"},
      {1.25e-6, 8, "0.00000125"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_number(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
  }
}

// The raw step span / count is chosen as whole numbers times a power of ten at or above 1,
// so that the fraction Heckbert's thresholds compare is exact: on each threshold and just
// below it. Below 1 a power of ten is not a double (0.3 / 0.1 is 2.9999999999999996), so
// the small steps are taken well inside their range.
TEST(NiceStep, RoundsToOneTwoFiveOrTenTimesAPowerOfTenAtHeckbertsThresholds) {
  const struct {
    double span;
    double count;
    double step;
  } whole[] = {
      {1, 1, 1},       {1.4375, 1, 1},  {1.5, 1, 2},     {2.9375, 1, 2},  {3, 1, 5},
      {6.9375, 1, 5},  {7, 1, 10},      {9.5, 1, 10},    {10, 10, 1},     {1000, 10, 100},
      {1500, 10, 200}, {2990, 10, 200}, {3000, 10, 500}, {6900, 1, 5000}, {70000, 10, 10000},
      {2000, 8, 200},  {1e12, 4, 2e11}, {7e14, 1, 1e15},
  };
  for (const auto& c : whole) {
    EXPECT_EQ(nice_step(c.span, c.count), c.step) << c.span << " / " << c.count;
  }
  // A step below 1 is the nearest double to its decimal, give or take the rounding of the
  // power of ten it is a multiple of.
  const struct {
    double span;
    double count;
    double step;
  } fractional[] = {
      {1, 10, 0.1},      {1, 8, 0.1},       {1, 6, 0.2},     {1, 4, 0.2},
      {1, 3, 0.5},       {1, 1.25, 1.0},    {0.375, 1, 0.5}, {0.75, 1, 1.0},
      {0.0125, 1, 0.01}, {0.15625, 1, 0.2}, {4e-6, 1, 5e-6},
  };
  for (const auto& c : fractional) {
    EXPECT_DOUBLE_EQ(nice_step(c.span, c.count), c.step) << c.span << " / " << c.count;
  }
}

// The last two steps lie a few units in the last place below 0.1 and 1, as arithmetic on a
// step may leave them: their logarithms miss the whole number, and need no decimal more.
TEST(DecimalsForStep, ShowEveryMultipleOfANiceStep) {
  const struct {
    double step;
    int decimals;
  } cases[] = {
      // clang-format off
      {1e6, 0},  {1000, 0},  {10, 0},   {5, 0},    {2, 0},   {1, 0},
      {0.5, 1},  {0.2, 1},   {0.1, 1},  {0.05, 2}, {0.01, 2}, {0.001, 3},
      {5e-6, 6}, {1e-6, 6},  {0.09999999999999995, 1}, {0.9999999999999996, 0},
      // clang-format on
  };
  for (const auto& c : cases) EXPECT_EQ(decimals_for_step(c.step), c.decimals) << c.step;
}

// Ticks are the multiples of the step inside the range, its ends included even when the
// division by the step misses a whole number in the last bit.
TEST(LinearTicks, AreTheMultiplesOfTheStepInTheRangeWithLabels) {
  const struct {
    const char* name;
    double lo, hi, step;
    std::vector<double> values;
    std::vector<std::string> labels;
  } cases[] = {
      // clang-format off
      {"power axis", 0, 1, 0.2,
       {0, 0.2, 0.4, 0.6, 0.8, 1}, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}},
      {"ends off the step", 130, 1020, 250,
       {250, 500, 750, 1000}, {"250", "500", "750", "1,000"}},
      {"ends inexact in binary", 0.1, 0.3, 0.1,
       {0.1, 0.2, 0.3}, {"0.1", "0.2", "0.3"}},
      {"negative", -12500, 2500, 5000,
       {-10000, -5000, 0}, {"-10,000", "-5,000", "0"}},
      {"across zero", -0.3, 0.25, 0.1,
       {-0.3, -0.2, -0.1, 0, 0.1, 0.2}, {"-0.3", "-0.2", "-0.1", "0.0", "0.1", "0.2"}},
      {"tiny", 0, 3e-6, 1e-6,
       {0, 1e-6, 2e-6, 3e-6}, {"0.000000", "0.000001", "0.000002", "0.000003"}},
      {"huge", 0, 3e12, 1e12,
       {0, 1e12, 2e12, 3e12},
       {"0", "1,000,000,000,000", "2,000,000,000,000", "3,000,000,000,000"}},
      {"inside one step", 0.1, 0.4, 1, {}, {}},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Tick> ticks = linear_ticks(c.lo, c.hi, c.step);
    EXPECT_EQ(labels(ticks), c.labels);
    ASSERT_EQ(ticks.size(), c.values.size());
    for (std::size_t i = 0; i < ticks.size(); ++i) {
      EXPECT_DOUBLE_EQ(ticks[i].value, c.values[i]) << i;
    }
  }
}

// A range that starts less than half a step below zero has its first multiple at -0.0,
// which printf writes with its sign.
TEST(LinearTicks, NeverShowMinusZero) {
  for (const double step : {1.0, 0.1, 1000.0}) {
    const std::vector<Tick> ticks = linear_ticks(-0.4 * step, 2.0 * step, step);
    ASSERT_FALSE(ticks.empty()) << step;
    EXPECT_EQ(ticks[0].label.find('-'), std::string::npos) << ticks[0].label;
    EXPECT_FALSE(std::signbit(ticks[0].value)) << step;
  }
}

TEST(LinearTicks, GiveNoneForAStepThatCannotDivideTheRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(linear_ticks(0, 1, 0).empty());
  EXPECT_TRUE(linear_ticks(0, 1, -0.5).empty());
  EXPECT_TRUE(linear_ticks(0, 1, nan).empty());
  EXPECT_TRUE(linear_ticks(-inf, 1, 0.5).empty());
  EXPECT_TRUE(linear_ticks(0, 1001, 1).empty());  // more than a thousand intervals
  EXPECT_EQ(linear_ticks(0, 1000, 1).size(), 1001u);
}

TEST(Widen, GivesALoneValueATenthOfItselfEitherWayAndAtLeastHalf) {
  const struct {
    Domain in, out;
  } cases[] = {
      {{1, 2}, {1, 2}},     {{500, 500}, {450, 550}}, {{-20, -20}, {-22, -18}},
      {{5, 5}, {4.5, 5.5}}, {{0, 0}, {-0.5, 0.5}},    {{0.25, 0.25}, {-0.25, 0.75}},
  };
  for (const auto& c : cases) {
    const Domain d = widen(c.in);
    EXPECT_EQ(d.lo, c.out.lo) << c.in.lo;
    EXPECT_EQ(d.hi, c.out.hi) << c.in.lo;
  }
}

TEST(MakeAxis, PadsTheSpanAndMapsItOntoThePixels) {
  Axis axis = make_axis({0, 100}, 0.25);
  EXPECT_EQ(axis.lo, -25);
  EXPECT_EQ(axis.hi, 125);
  axis.pixel_lo = 400;  // a y axis: up the page
  axis.pixel_hi = 100;
  EXPECT_EQ(axis.to_pixel(-25), 400);
  EXPECT_EQ(axis.to_pixel(50), 250);
  EXPECT_EQ(axis.to_pixel(125), 100);
  EXPECT_TRUE(axis.shows(125));
  EXPECT_FALSE(axis.shows(126));
  EXPECT_FALSE(axis.shows(std::numeric_limits<double>::quiet_NaN()));
}

// A power axis of 300 pixels with a tick asked for every 42: 7.1 ticks give steps of 0.1,
// and the next candidate asks for 7.1 / 1.6 = 4.5, a step of 0.2.
TEST(ChooseTicks, TakesTheDensestSetWhoseLabelsFit) {
  const Domain power{0, 1};
  const auto any = [](const std::vector<Tick>&) { return true; };
  EXPECT_EQ(labels(choose_ticks(power, 300, 42, any)),
            (std::vector<std::string>{"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8",
                                      "0.9", "1.0"}));
  const auto at_most_six = [](const std::vector<Tick>& ticks) { return ticks.size() <= 6; };
  EXPECT_EQ(labels(choose_ticks(power, 300, 42, at_most_six)),
            (std::vector<std::string>{"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}));
  // Cases along 700 pixels, one asked for every 70: 10 give steps of 100.
  EXPECT_EQ(labels(choose_ticks({0, 1000}, 700, 70, any)),
            (std::vector<std::string>{"0", "100", "200", "300", "400", "500", "600", "700", "800",
                                      "900", "1,000"}));
}

// When no set fits, the sparsest is shown rather than none. Along 700 pixels of 0 to 1000
// the candidates ask for 10, 6.25, 3.9, 2.4 and 1.5 ticks, the last a step of 500.
TEST(ChooseTicks, FallsBackToTheSparsestSetWhenNoneFits) {
  const auto none = [](const std::vector<Tick>&) { return false; };
  EXPECT_EQ(labels(choose_ticks({0, 1000}, 700, 70, none)),
            (std::vector<std::string>{"0", "500", "1,000"}));
}

// However short the axis, two ticks are asked for first: a step of 500 over 0 to 1000.
TEST(ChooseTicks, AsksForTwoTicksOnAnAxisShorterThanItsSpacing) {
  const auto any = [](const std::vector<Tick>&) { return true; };
  EXPECT_EQ(labels(choose_ticks({0, 1000}, 10, 70, any)),
            (std::vector<std::string>{"0", "500", "1,000"}));
}

// Each tick is the double nearest its decimal, as the literal here is, so they compare
// exactly: a product such as 1.5 * 0.1 (0.15000000000000002) would not.
TEST(LogTicks, AreTheMantissasTimesThePowersOfTenInTheRangeWithLabels) {
  const LogTickSet forest{{10, 15, 20, 30, 50}, 1};
  const LogTickSet one_two_five{{10, 20, 50}, 1};
  const struct {
    const char* name;
    double lo, hi;
    LogTickSet set;
    std::vector<double> values;
    std::vector<std::string> labels;
  } cases[] = {
      // clang-format off
      {"one decade and a bit", 1, 12, forest,
       {1, 1.5, 2, 3, 5, 10}, {"1", "1.5", "2", "3", "5", "10"}},
      {"across 1, ends off the ticks", 0.12, 3.2, forest,
       {0.15, 0.2, 0.3, 0.5, 1, 1.5, 2, 3},
       {"0.15", "0.2", "0.3", "0.5", "1", "1.5", "2", "3"}},
      {"ends on ticks", 1.5, 3, forest, {1.5, 2, 3}, {"1.5", "2", "3"}},
      {"tens and hundreds", 14, 160, forest,
       {15, 20, 30, 50, 100, 150}, {"15", "20", "30", "50", "100", "150"}},
      {"one, two, five", 0.004, 2500, one_two_five,
       {0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000},
       {"0.005", "0.01", "0.02", "0.05", "0.1", "0.2", "0.5", "1", "2", "5", "10", "20", "50",
        "100", "200", "500", "1,000", "2,000"}},
      {"every second power of ten", 1e-5, 1e7, {{10}, 2},
       {1e-4, 0.01, 1, 100, 1e4, 1e6},
       {"0.0001", "0.01", "1", "100", "10,000", "1,000,000"}},
      {"every fifth", 3e-12, 2e11, {{10}, 5},
       {1e-10, 1e-5, 1, 1e5, 1e10},
       {"0.0000000001", "0.00001", "1", "100,000", "10,000,000,000"}},
      {"inside one gap", 1.6, 1.9, forest, {}, {}},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Tick> ticks = log_ticks(c.lo, c.hi, c.set);
    EXPECT_EQ(labels(ticks), c.labels);
    ASSERT_EQ(ticks.size(), c.values.size());
    for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_EQ(ticks[i].value, c.values[i]) << i;
  }
}

// Values over many decades (a screening level, a number of SNPs) read as powers of ten below
// 0.001 and from a million up; between, as decimals.
TEST(LogTicks, WithPowersWriteTheFarDecadesAsMantissaAndExponent) {
  const LogTickSet set{{10, 25}, 1};
  EXPECT_EQ(
      labels(log_ticks(1e-5, 1e-2, set, true)),
      (std::vector<std::string>{"1e-5", "2.5e-5", "1e-4", "2.5e-4", "0.001", "0.0025", "0.01"}));
  EXPECT_EQ(labels(log_ticks(1e5, 1e7, set, true)),
            (std::vector<std::string>{"100,000", "250,000", "1e6", "2.5e6", "1e7"}));
  EXPECT_EQ(labels(log_ticks(1e-5, 1e-4, set)),
            (std::vector<std::string>{"0.00001", "0.000025", "0.0001"}));
}

TEST(LogTicks, GiveNoneForARangeNotAboveZeroNotFiniteOrOfMoreThanAThousand) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const LogTickSet set{{10, 20, 50}, 1};
  const Domain ranges[] = {{0, 10}, {-1, 10}, {10, 1}, {nan, 10}, {1, nan}, {1, inf}};
  for (const Domain& r : ranges) EXPECT_TRUE(log_ticks(r.lo, r.hi, set).empty()) << r.lo;
  // Three in each decade from 10^-300 to 10^12, and 10^13; from 10^-322 on, 1,006.
  EXPECT_EQ(log_ticks(1e-300, 1e13, set).size(), 940u);
  EXPECT_TRUE(log_ticks(1e-322, 1e13, set).empty());
}

TEST(WidenLog, GivesALoneValueAQuarterOfItselfEitherWayInRatio) {
  const Domain lone = widen_log({1, 1});
  EXPECT_EQ(lone.lo, 0.8);
  EXPECT_EQ(lone.hi, 1.25);
  const Domain span = widen_log({2, 3});
  EXPECT_EQ(span.lo, 2);
  EXPECT_EQ(span.hi, 3);
}

// Padded by a quarter of its two decades at each end, 1 to 100 shows 10^-0.5 to 10^2.5,
// with 10 half-way up.
TEST(MakeLogAxis, PadsTheSpanInDecadesAndMapsRatiosOntoEqualLengths) {
  Axis axis = make_log_axis({1, 100}, 0.25);
  EXPECT_TRUE(axis.log);
  EXPECT_DOUBLE_EQ(axis.lo, std::pow(10.0, -0.5));
  EXPECT_DOUBLE_EQ(axis.hi, std::pow(10.0, 2.5));
  axis.pixel_lo = 400;
  axis.pixel_hi = 100;
  EXPECT_DOUBLE_EQ(axis.to_pixel(10), 250);
  EXPECT_DOUBLE_EQ(axis.to_pixel(1), 350);
  EXPECT_DOUBLE_EQ(axis.to_pixel(100), 150);
  EXPECT_TRUE(axis.shows(100));
  EXPECT_FALSE(axis.shows(0));
  EXPECT_FALSE(axis.shows(-1));
}

// Whether ticks on a logarithmic axis of domain along the pixels lie at least least
// pixels apart, as the painter asks of a y axis' labels.
TicksFit log_gaps_at_least(Domain domain, double pixels, double least) {
  return [=](const std::vector<Tick>& ticks) {
    Axis axis = make_log_axis(domain, 0.0);
    axis.pixel_lo = pixels;
    axis.pixel_hi = 0.0;
    for (std::size_t i = 1; i < ticks.size(); ++i) {
      if (axis.to_pixel(ticks[i - 1].value) - axis.to_pixel(ticks[i].value) < least) return false;
    }
    return true;
  };
}

// 330 pixels with a tick asked for every 42 take at most 1.5 x 7.9 + 1 = 12.8 ticks, 18
// pixels apart (a label's line and a little).
TEST(ChooseLogTicks, TakesTheDensestSetThatFitsAndLinearStepsOverANarrowSpan) {
  const auto ticks = [](Domain domain) {
    return labels(choose_log_ticks(domain, 330, 42, log_gaps_at_least(domain, 330, 18)));
  };
  using Labels = std::vector<std::string>;
  // 1 to 1.2 over 0.079 of 0.6 decades is 43 pixels.
  EXPECT_EQ(ticks({1, 4}), (Labels{"1", "1.2", "1.5", "2", "2.5", "3", "4"}));
  EXPECT_EQ(ticks({1, 9.3}), (Labels{"1", "1.2", "1.5", "2", "2.5", "3", "4", "5", "6", "8"}));
  // Preferred numbers over two decades are 19 ticks, too many; 1.5 to 2 is 21 pixels.
  EXPECT_EQ(ticks({1, 100}),
            (Labels{"1", "1.5", "2", "3", "5", "10", "15", "20", "30", "50", "100"}));
  EXPECT_EQ(ticks({0.3, 3}),
            (Labels{"0.3", "0.4", "0.5", "0.6", "0.8", "1", "1.2", "1.5", "2", "2.5", "3"}));
  EXPECT_EQ(ticks({0.01, 20}),
            (Labels{"0.01", "0.02", "0.05", "0.1", "0.2", "0.5", "1", "2", "5", "10", "20"}));
  EXPECT_EQ(ticks({1, 1e6}), (Labels{"1", "10", "100", "1,000", "10,000", "100,000", "1,000,000"}));
  // Forty decades: every second power of ten is 21 ticks, every fifth 9.
  EXPECT_EQ(ticks({1e-20, 1e20}),
            (Labels{"0.00000000000000000001", "0.000000000000001", "0.0000000001", "0.00001", "1",
                    "100,000", "10,000,000,000", "1,000,000,000,000,000",
                    "100,000,000,000,000,000,000"}));
  const auto at_most_four = [](const std::vector<Tick>& set) { return set.size() <= 4; };
  EXPECT_EQ(labels(choose_log_ticks({0.9, 12}, 330, 42, at_most_four)),
            (Labels{"1", "2", "5", "10"}));
  // Three ticks of the preferred numbers are enough; in 1 to 1.4 there are two, and
  // steps of 0.05 give nine.
  EXPECT_EQ(ticks({1, 1.6}), (Labels{"1", "1.2", "1.5"}));
  EXPECT_EQ(ticks({1, 1.4}),
            (Labels{"1.00", "1.05", "1.10", "1.15", "1.20", "1.25", "1.30", "1.35", "1.40"}));
}

}  // namespace
}  // namespace gxeplan::plot
