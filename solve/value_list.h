#pragma once
// The values of one option of the planning table: a number, or a comma list whose items are
// numbers or inclusive ranges FROM:TO:STEP.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace gxeplan {

// Largest number of rows of one table, and so of values of one option.
inline constexpr std::size_t kMaxRows = 10'000'000;

// Added to (TO - FROM)/STEP before it is truncated, so that a range whose last value is
// reached only up to rounding (0.1:0.3:0.1, where the quotient is 1.9999999999999998)
// still includes it.
inline constexpr double kRangeSlack = 1e-9;

struct ValueList {
  std::vector<double> values;
  std::string error;  // empty when the text was read, otherwise the reason it was not
};

// Reads "2", "1.5,2,3" or "0.1:0.3:0.1" (and lists mixing numbers and ranges). The values
// of a range are FROM + i·STEP for i = 0 .. floor((TO - FROM)/STEP + kRangeSlack), each
// formed from FROM directly, so that no error accumulates along the range, and then
// rounded to 15 significant digits, so that 0.1:0.3:0.1 gives the very doubles of 0.1,
// 0.2 and 0.3 that typing them would give. Refused: an empty item, a text that is not a
// finite number, a STEP not above 0, a TO below FROM, and more than kMaxRows values.
ValueList parse_value_list(std::string_view text);

struct ValueCount {
  std::size_t count = 0;  // at most kMaxRows
  std::string error;      // empty when the text was read
};

// The number of values parse_value_list(text) gives, or the very error it gives, without
// building the list: a range is counted from FROM, TO and STEP. For a limit on the
// product of several lists, checked before any of them is built.
ValueCount count_value_list(std::string_view text);

// The shortest text that reads back as exactly v.
std::string shortest(double v);

}  // namespace gxeplan
