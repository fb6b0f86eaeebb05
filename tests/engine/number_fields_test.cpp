/*
 * Checks the text that fixed_field and int_field give for a number in a field of set width,
 * character for character, padding included. Tables pair each input with its whole expected field,
 * first for values that fit, then for those that must become asterisks. Separate tests take the
 * sign of values that round to zero and the digits of the extreme doubles.
 */
#include "engine/number_fields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace gxeplan {
namespace {

struct FixedCase {
  double x;
  int w;
  int d;
  const char* field;
};

// A zero before the point is dropped, so 0.8 gives .80000, but a carry brings the units digit
// back: 0.999996 gives 1.00000. 9999.99999 fills its ten places exactly, four digits, the point
// and five decimals.
TEST(FixedField, RoundsHalfUpOnTheExactValue) {
  // The first four are ties between exact binary fractions, where rounding to even would go
  // the other way.
  const FixedCase cases[] = {
      {0.015625, 10, 5, "    .01563"},   {0.125, 10, 2, "       .13"},
      {-0.125, 10, 2, "      -.13"},     {2.5, 10, 0, "        3."},
      {0.8, 10, 5, "    .80000"},        {5.0 / 6.0, 10, 5, "    .83333"},
      {0.05, 10, 5, "    .05000"},       {4e-6, 10, 5, "    .00000"},
      {0.999996, 10, 5, "   1.00000"},   {0.99609375, 10, 2, "      1.00"},
      {1.0, 10, 5, "   1.00000"},        {1.25, 10, 5, "   1.25000"},
      {-1.25, 10, 5, "  -1.25000"},      {-0.5, 10, 5, "   -.50000"},
      {9999.99999, 10, 5, "9999.99999"},
  };
  for (const FixedCase& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(fixed_field(c.x, c.w, c.d), c.field);
  }
}

// A negative zero takes no minus. With no decimals and a value rounding to zero, the 0 is kept, or
// the field would hold only the point.
TEST(FixedField, SignFollowsTheValueNotItsRounding) {
  EXPECT_EQ(fixed_field(-4e-6, 10, 5), "   -.00000");
  EXPECT_EQ(fixed_field(-0.0, 10, 5), "    .00000");
  EXPECT_EQ(fixed_field(0.4, 10, 0), "        0.");
}

// The sign and the point count towards the width: -1000 with five decimals needs 11 places, and
// .50000 needs six.
TEST(FixedField, FillsWithAsterisksWhatDoesNotFit) {
  const double inf = std::numeric_limits<double>::infinity();
  const FixedCase cases[] = {
      {1e4, 10, 5, "**********"},
      {-1000.0, 10, 5, "**********"},
      {99.99609375, 5, 2, "*****"},  // fits only before the rounding carries
      {1e300, 10, 5, "**********"},
      {0.5, 5, 5, "*****"},
      {inf, 10, 5, "**********"},
      {-inf, 10, 5, "**********"},
      {std::numeric_limits<double>::quiet_NaN(), 10, 5, "**********"},
      {0.5, 0, 5, ""},
  };
  for (const FixedCase& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(fixed_field(c.x, c.w, c.d), c.field);
  }
}

TEST(FixedField, WritesTheLargestAndSmallestDoublesExactly) {
  // The largest double has 309 digits; with the point that makes 310 characters, so the number
  // starts at index 10 of the 320.
  const std::string largest = fixed_field(std::numeric_limits<double>::max(), 320, 0);
  EXPECT_EQ(largest.size(), 320u);
  EXPECT_EQ(largest.substr(320 - 310, 20), "17976931348623157081");
  EXPECT_EQ(largest.back(), '.');
  // 2^-1074 ends in ...5625 at the 1074th decimal; its last place is a tie.
  const double tiny = std::numeric_limits<double>::denorm_min();
  EXPECT_EQ(fixed_field(tiny, 1100, 1074).substr(1100 - 4), "5625");
  EXPECT_EQ(fixed_field(tiny, 1100, 1073).substr(1100 - 3), "563");
}

TEST(IntField, RightJustifiesOrFillsWithAsterisks) {
  struct IntCase {
    std::int64_t n;
    int w;
    const char* field;
  };
  // The minus takes a place, so -999999999 just fills ten and -1000000000 overflows. The smallest
  // int64 has no positive counterpart in its type, so plain negation would overflow.
  const IntCase cases[] = {
      {123, 10, "       123"},
      {0, 10, "         0"},
      {-123, 10, "      -123"},
      {1234567890, 10, "1234567890"},
      {-999999999, 10, "-999999999"},
      {12345678901, 10, "**********"},
      {-1000000000, 10, "**********"},
      {std::numeric_limits<std::int64_t>::min(), 20, "-9223372036854775808"},
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(int_field(c.n, c.w), c.field);
  }
}

}  // namespace
}  // namespace gxeplan
