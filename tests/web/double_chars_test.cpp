// The planner page's stand-ins for the floating-point forms of <charconv>, built natively
// here and compared with libstdc++'s own (Ryu for to_chars, a correctly rounded reader for
// from_chars): the page's numbers must be written and read as the native programs write and
// read them, character for character.
#include "web/compat/double_chars.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace gxeplan::compat {
namespace {

// No check of the error code is needed here: the longest shortest form of a double takes 24
// characters, as in "-2.2250738585072014e-308". Nothing writes a terminating zero, so the text
// ends at w.ptr.
std::string native_shortest(double v) {
  char buffer[64];
  const std::to_chars_result w = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, w.ptr);
}

// The error code is checked because a failed write returns the end of the buffer as its pointer,
// and the string would then hold 64 characters that were never written.
std::string compat_shortest(double v) {
  char buffer[64];
  const std::to_chars_result w = to_chars_shortest(buffer, buffer + sizeof buffer, v);
  EXPECT_EQ(w.ec, std::errc());
  return std::string(buffer, w.ptr);
}

std::string native_precision(double v, std::chars_format format, int precision) {
  // Room for the longest text asked for below: a sign, 31 digits before the point (values up to
  // 1e30), the point and 1074 decimals make 1107 characters.
  char buffer[1200];
  const std::to_chars_result w =
      std::to_chars(buffer, buffer + sizeof buffer, v, format, precision);
  return std::string(buffer, w.ptr);
}

std::string compat_precision(double v, std::chars_format format, int precision) {
  char buffer[1200];
  const std::to_chars_result w =
      to_chars_precision(buffer, buffer + sizeof buffer, v, format, precision);
  EXPECT_EQ(w.ec, std::errc());
  return std::string(buffer, w.ptr);
}

// Doubles of every kind: the edges of the range, powers of two (where the doubles that read
// back to a value lie unevenly around it), decimals as a user types them, and random bit
// patterns over every exponent.
std::vector<double> doubles() {
  // 9007199254740993 is 2^53 + 1, which no double holds, so the literal becomes 2^53, where
  // fixed() turns from integer conversion to printf. 123456789012345680000 is one where fixed
  // notation wins by a character, 21 against 22, and must then show all its exact digits.
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                0.1,
                                0.3,
                                1e-7,
                                1e20,
                                1e21,
                                123456789012345680000.0,
                                1.5e300,
                                5e-324,
                                std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::lowest(),
                                9007199254740993.0,
                                0.28153427848224805,
                                1.959963984540055,
                                2.5,
                                0.015625};
  // From the smallest subnormal, 2^-1074, to the largest finite power of two, each exact.
  for (int e = -1074; e <= 1023; ++e) values.push_back(std::ldexp(1.0, e));
  for (int n = 1; n <= 20000; ++n) values.push_back(n / 1000.0);
  for (int e = -320; e <= 308; ++e) values.push_back(std::pow(10.0, e));
  // The seed is fixed and the generator's sequence is set by the standard, so a failure comes back
  // on the next run.
  std::mt19937_64 random(20240617);
  for (int n = 0; n < 50000; ++n) {
    // Random bits spread the values evenly over the exponents, not over the number line. About one
    // pattern in 2048 is an infinity or NaN and is dropped.
    const double v = std::bit_cast<double>(random());
    if (std::isfinite(v)) values.push_back(v);
  }
  return values;
}

TEST(DoubleChars, ShortestTextIsTheStandardLibrarysForEveryKindOfDouble) {
  for (double v : doubles()) {
    // A mismatch prints the bits of the double as a decimal integer, which identifies it even
    // where its text is what is in doubt.
    ASSERT_EQ(compat_shortest(v), native_shortest(v)) << std::bit_cast<std::uint64_t>(v);
  }
}

TEST(DoubleChars, TextsOfAGivenPrecisionAreTheStandardLibrarys) {
  struct Case {
    std::chars_format format;
    int precision;
  };
  // The precisions the shared sources ask for: a range value rounded to 15 significant
  // digits, the text table's six-digit ROR and 15-digit derived reals, the calculator's
  // exact expansion, and a few around them.
  const Case cases[] = {{std::chars_format::scientific, 14}, {std::chars_format::general, 6},
                        {std::chars_format::general, 15},    {std::chars_format::general, 1},
                        {std::chars_format::fixed, 5},       {std::chars_format::fixed, 1074},
                        {std::chars_format::scientific, 0}};
  std::vector<double> values = doubles();
  // Cuts the list for speed, since each value is written once per case. The listed values, powers
  // and thousandths come first, 22747 in all, so they are kept along with the first 7253 random
  // ones; reordering doubles() would change that.
  values.resize(30000);
  for (const Case& c : cases) {
    for (double v : values) {
      // Larger values could overflow the 1200-character buffers: 1.5e300 with 1074 decimals takes
      // 1376.
      if (c.format == std::chars_format::fixed && std::fabs(v) > 1e30) continue;
      ASSERT_EQ(compat_precision(v, c.format, c.precision),
                native_precision(v, c.format, c.precision))
          << std::bit_cast<std::uint64_t>(v) << " precision " << c.precision;
    }
  }
}

TEST(DoubleChars, NotFiniteValuesAndShortBuffersAreWrittenAsTheStandardSays) {
  EXPECT_EQ(compat_shortest(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(compat_shortest(-std::numeric_limits<double>::infinity()), "-inf");
  EXPECT_EQ(compat_shortest(std::numeric_limits<double>::quiet_NaN()), "nan");
  // "0.28153" needs 7 characters. On overflow the pointer must be the end of the buffer, not the
  // place where writing stopped.
  char small[4];
  const std::to_chars_result w = to_chars_shortest(small, small + sizeof small, 0.28153);
  EXPECT_EQ(w.ec, std::errc::value_too_large);
  EXPECT_EQ(w.ptr, small + sizeof small);
}

struct Read {
  std::errc ec;
  // Characters consumed from the start of the text, 0 where it is refused; an offset, so that the
  // two readers' results compare directly.
  std::ptrdiff_t used;
  double value;
};

Read read_with(bool native, const std::string& text, std::chars_format format) {
  double v = -7.0;  // left as it is where nothing is read
  const std::from_chars_result r =
      native ? std::from_chars(text.data(), text.data() + text.size(), v, format)
             : from_chars_double(text.data(), text.data() + text.size(), v, format);
  return {r.ec, r.ptr - text.data(), v};
}

TEST(DoubleChars, ReadingStopsRefusesAndRoundsAsTheStandardLibraryDoes) {
  // Some texts change outcome with the format: "1e+" reads as 1 with one character used in general
  // and fixed, but is refused in scientific. The pair at 2.47e-324 lies either side of half the
  // smallest subnormal: the first rounds to zero and is out of range, the second rounds up to
  // 2^-1074. "0e999999" is a true zero, so it is in range.
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "1",
                                    "1.",
                                    ".5",
                                    ".",
                                    "-",
                                    "",
                                    "+1",
                                    " 1",
                                    "1e",
                                    "1e+",
                                    "1e-5",
                                    "1E5",
                                    "1e5x",
                                    "0x10",
                                    "00012",
                                    "1..2",
                                    "inf",
                                    "-inf",
                                    "INF",
                                    "infinity",
                                    "infin",
                                    "nan",
                                    "nan(123)",
                                    "nan(",
                                    "1e400",
                                    "-1e400",
                                    "1e-400",
                                    "-1e-400",
                                    "4e-320",
                                    "2.4703282292062327e-324",
                                    "2.4703282292062328e-324",
                                    "1.7976931348623157e308",
                                    "1.7976931348623159e308",
                                    "0e999999",
                                    "0.000",
                                    "1e-310",
                                    "2.2250738585072011e-308",
                                    "0.1:0.3:0.1",
                                    "1,2",
                                    "123456789012345678901234567890",
                                    "9007199254740993"};
  std::mt19937_64 random(7);
  for (int n = 0; n < 20000; ++n) {
    const double v = std::bit_cast<double>(random());
    if (std::isfinite(v)) texts.push_back(native_shortest(v));
    // The decimals are not padded, so 5 gives ".5", not ".005". These texts have no exponent, so
    // scientific must refuse them.
    texts.push_back(std::to_string(random() % 100000) + "." + std::to_string(random() % 1000));
  }
  for (std::chars_format format :
       {std::chars_format::general, std::chars_format::scientific, std::chars_format::fixed}) {
    for (const std::string& text : texts) {
      const Read native = read_with(true, text, format);
      const Read compat = read_with(false, text, format);
      ASSERT_EQ(compat.ec, native.ec) << text;
      ASSERT_EQ(compat.used, native.used) << text;
      // NaN equals nothing, itself included, and its sign and payload bits are not compared.
      if (std::isnan(native.value)) {
        EXPECT_TRUE(std::isnan(compat.value)) << text;
      } else {
        // Comparing bits tells -0 from 0, which == would not. After a failed read it also checks
        // that both sides left the starting -7 alone, or changed it alike.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(compat.value),
                  std::bit_cast<std::uint64_t>(native.value))
            << text;
      }
    }
  }
}

}  // namespace
}  // namespace gxeplan::compat
