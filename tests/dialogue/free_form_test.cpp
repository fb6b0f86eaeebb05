/*
 * Checks the text side of free-form input, without any stream. scan_value takes the first item of
 * a line and tells its kind; parse_real and parse_integer turn the text of a plain item into a
 * number or an error. The scanner does not judge whether a plain text is a number: it passes on
 * "(1", and the parsers refuse it. Values are compared exactly, since correct rounding is part of
 * what is checked.
 */
#include "dialogue/console/free_form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace gxeplan {
namespace {

struct ScanCase {
  std::string line;
  ItemKind kind;
  std::string text;  // the value, for plain and quoted items
  // Compared only for the repeat prefix cases; the other table leaves it at this default.
  InputError error = InputError::invalid_real;
};

TEST(ScanValue, FindsTheFirstValueOfTheLine) {
  // A blank, tab, comma or slash ends a plain item, so "(1,2)" gives "(1". Between apostrophes
  // these are ordinary characters, and a doubled apostrophe stands for one. "*5" has no count
  // before its star, so it is kept whole and not taken as a repeat prefix.
  const ScanCase cases[] = {
      {"", ItemKind::none, ""},
      {" \t ", ItemKind::none, ""},
      {"0.8", ItemKind::plain, "0.8"},
      {"  0.8 0.9 ", ItemKind::plain, "0.8"},
      {"\t-1\t2", ItemKind::plain, "-1"},
      {"0.8,0.9", ItemKind::plain, "0.8"},
      {"0.8/", ItemKind::plain, "0.8"},
      {"(1,2)", ItemKind::plain, "(1"},
      {"*5", ItemKind::plain, "*5"},
      {"3*0.8", ItemKind::plain, "0.8"},
      {"99999999999*5", ItemKind::plain, "5"},
      {"'y'", ItemKind::quoted, "y"},
      {"  'a b,c/' rest", ItemKind::quoted, "a b,c/"},
      {"'it''s'", ItemKind::quoted, "it's"},
      {"''''", ItemKind::quoted, "'"},
      {"''", ItemKind::quoted, ""},
      {"'still open", ItemKind::quoted, "still open"},
      {"2*'y'", ItemKind::quoted, "y"},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.line);
    const FreeFormItem item = scan_value(c.line);
    EXPECT_EQ(item.kind, c.kind);
    EXPECT_EQ(item.text, c.text);
  }
}

TEST(ScanValue, CommaSlashAndBareRepeatCountAreNullAnswers) {
  // Null differs from none, which is for a line holding only blanks or nothing. In "3* 0.8" the
  // item ends at the blank, so the 0.8 is not taken.
  for (const char* line : {",", "  ,", ", 0.8", "/", " / 5", "3*", "3* 0.8", "3*,", "3*/"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(scan_value(line).kind, ItemKind::null);
  }
}

TEST(ScanValue, ChecksTheRepeatPrefix) {
  // The prefix is checked even when no value follows: "00*" is an error, while "3*" with its
  // positive count is a null answer.
  const ScanCase cases[] = {
      {"0*5", ItemKind::error, "", InputError::repeat_not_positive},
      {"00*", ItemKind::error, "", InputError::repeat_not_positive},
      {"2*3*4", ItemKind::error, "", InputError::repeat_twice},
      {"2*3*", ItemKind::error, "", InputError::repeat_twice},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.line);
    const FreeFormItem item = scan_value(c.line);
    EXPECT_EQ(item.kind, ItemKind::error);
    EXPECT_EQ(item.error, c.error);
  }
}

// Expected values are the doubles nearest to the decimal values, written as C++ literals
// (which the compiler rounds correctly) or derived from the binary format.
struct RealCase {
  std::string text;
  double value;
};

constexpr double kMax = std::numeric_limits<double>::max();
// The smallest positive double, about 4.9e-324; 1e-400 lies far below half of it and so rounds to
// zero.
constexpr double kTiny = std::numeric_limits<double>::denorm_min();

TEST(ParseReal, ReadsEveryFormOfARealAndRoundsCorrectly) {
  // Puts the digits out of a double's range until the exponent brings them back: 400 zeros and a 1
  // after the point make 1e-401, and times 1e401 that is 1. Applying the exponent to an already
  // rounded number would give 0, or infinity for the opposite case.
  const std::string zeros400(400, '0');
  // 2^53 + 1 lies halfway between two doubles: ties go to even, anything above goes up,
  // however far down the deciding digit is.
  const std::string halfway = "9007199254740993";
  // The exponent moves the final 1 to 901 places after the point. That is enough to pass the
  // halfway mark, so the result is ...994, where halfway alone gives ...992.
  const std::string far_above = halfway + std::string(900, '0') + "1e-901";
  // Some exponents do not fit a signed 64-bit integer. They must still give 0 when negative, or
  // when the digits are all zero.
  const RealCase cases[] = {
      {"0.8", 0.8},
      {"+.8", 0.8},
      {"8E-1", 0.8},
      {"8e-1", 0.8},
      {"8d-1", 0.8},
      {"8D-1", 0.8},
      {"5.", 5.0},
      {".5", 0.5},
      {"3", 3.0},
      {"-3", -3.0},
      {"1.5+2", 150.0},
      {"1.5-2", 0.015},
      {"1.5E+2", 150.0},
      {"0.1", 0.1},
      {"0000000000000000000000000.8", 0.8},
      {"0." + zeros400 + "1e401", 1.0},
      {"1" + zeros400 + "e-400", 1.0},
      {halfway, 9007199254740992.0},
      {halfway + ".0000000000000000000000000001", 9007199254740994.0},
      {far_above, 9007199254740994.0},
      {"1.7976931348623157e308", kMax},
      {"4.9e-324", kTiny},
      {"1e-400", 0.0},
      {"1e-99999999999999999999", 0.0},
      {"0e99999999999999999999", 0.0},
  };
  for (const RealCase& c : cases) {
    // Cut short for the trace, as the longest text has over 900 characters.
    SCOPED_TRACE(c.text.substr(0, 60));
    const RealResult result = parse_real(c.text);
    EXPECT_FALSE(result.error.has_value());
    EXPECT_EQ(result.value, c.value);
  }
}

TEST(ParseReal, KeepsTheSignOfZeroAndOfAnUnderflow) {
  for (const char* text : {"-0", "-0.0e5", "-1e-400"}) {
    SCOPED_TRACE(text);
    const RealResult result = parse_real(text);
    EXPECT_FALSE(result.error.has_value());
    EXPECT_EQ(result.value, 0.0);
    // Needed beside the comparison above, because -0.0 == 0.0 holds.
    EXPECT_TRUE(std::signbit(result.value));
  }
}

TEST(ParseReal, RefusesWhatIsNotAFiniteReal) {
  struct BadCase {
    const char* text;
    InputError error;
  };
  // 1.7976931348623159e308 rounds past the largest double, while the same number ending in 7 is
  // that double. An opening parenthesis has an error of its own, invalid_number.
  const BadCase cases[] = {
      {"inf", InputError::invalid_real},
      {"nan", InputError::invalid_real},
      {"infinity", InputError::invalid_real},
      {"0x1p3", InputError::invalid_real},
      {"", InputError::invalid_real},
      {"+", InputError::invalid_real},
      {"-", InputError::invalid_real},
      {".", InputError::invalid_real},
      {"-.", InputError::invalid_real},
      {"1e", InputError::invalid_real},
      {"1e+", InputError::invalid_real},
      {"1.5+", InputError::invalid_real},
      {"1.5+-2", InputError::invalid_real},
      {"e5", InputError::invalid_real},
      {"1..5", InputError::invalid_real},
      {"1.5.", InputError::invalid_real},
      {"--1", InputError::invalid_real},
      {"1.5E2x", InputError::invalid_real},
      {"abc", InputError::invalid_real},
      {"(1", InputError::invalid_number},
      {"1e999", InputError::real_overflow},
      {"-1e999", InputError::real_overflow},
      {"1.7976931348623159e308", InputError::real_overflow},
      {"1e99999999999999999999", InputError::real_overflow},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_real(c.text).error, std::optional<InputError>(c.error));
  }
}

TEST(ParseInteger, AcceptsMagnitudesBelowTwoToThe31) {
  struct IntegerCase {
    const char* text;
    std::int32_t value;
  };
  // Leading zeros do not count towards an overflow, however many there are.
  const IntegerCase cases[] = {
      {"0", 0},
      {"-0", 0},
      {"+17", 17},
      {"2147483647", 2147483647},
      {"-2147483647", -2147483647},
      {"000000000000000000002147483647", 2147483647},
  };
  for (const IntegerCase& c : cases) {
    SCOPED_TRACE(c.text);
    const IntegerResult result = parse_integer(c.text);
    EXPECT_FALSE(result.error.has_value());
    EXPECT_EQ(result.value, c.value);
  }
}

TEST(ParseInteger, RefusesFractionsExponentsAndTwoToThe31) {
  struct BadCase {
    const char* text;
    InputError error;
  };
  // "5." is refused although parse_real accepts it. The limit is on the magnitude, so -2147483648
  // overflows as well.
  const BadCase cases[] = {
      {"2.5", InputError::invalid_integer},
      {"1E2", InputError::invalid_integer},
      {"5.", InputError::invalid_integer},
      {"", InputError::invalid_integer},
      {"+", InputError::invalid_integer},
      {"12a", InputError::invalid_integer},
      {"(1", InputError::invalid_number},
      {"2147483648", InputError::integer_overflow},
      {"-2147483648", InputError::integer_overflow},
      {"99999999999999999999999999", InputError::integer_overflow},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_integer(c.text).error, std::optional<InputError>(c.error));
  }
}

}  // namespace
}  // namespace gxeplan
