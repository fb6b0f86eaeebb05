#pragma once
// One field of a planning table, typed: what a column holds for a row (plan/columns.h),
// decided once for the planning tool's formats and for the R, Python and web faces alike.

#include <cstdint>
#include <string>
#include <string_view>

namespace gxeplan {

// How the text table writes a real. CSV, TSV, JSON and the faces always carry a real whole.
enum class TextDigits {
  shortest,    // a value given on the command line, written back as its shortest text
  calculator,  // a power: five decimals rounded half up, as the calculator writes it
  ror,         // a detectable ROR: six significant digits
  derived,     // any other real worked out for the row (c·ncases): 15 significant digits
};

struct Cell {
  enum class Kind { absent, integer, real, text, boolean };
  Kind kind = Kind::absent;
  std::int64_t integer = 0;
  double real = 0.0;
  TextDigits digits = TextDigits::shortest;
  std::string_view text = {};  // a text that outlives the table (a status name)
  bool boolean = false;
};

// A result the row does not have: "-" in the text table, empty in CSV and TSV, null in
// JSON, NA in R, NaN or None in Python.
inline Cell absent_cell() { return {}; }
inline Cell integer_cell(std::int64_t n) { return {.kind = Cell::Kind::integer, .integer = n}; }
// A real that is not finite (c·ncases overflowing at c = 1e300) is absent, never "inf".
Cell real_cell(double v, TextDigits digits);
inline Cell text_cell(std::string_view s) { return {.kind = Cell::Kind::text, .text = s}; }
// "yes" or "no" in the text table, CSV and TSV; true or false in JSON.
inline Cell boolean_cell(bool b) { return {.kind = Cell::Kind::boolean, .boolean = b}; }

// The power as the calculator writes it: rounded half up on its exact value to five
// decimals, with no digit before the point below 1 (".80000", "1.00000").
std::string calculator_power(double power);

// Each appends the cell as its format writes it: the text table, and CSV or TSV (a real
// whole, as the shortest text that reads back to it; an absent cell empty).
void append_text(const Cell& cell, std::string& line);
void append_separated(const Cell& cell, std::string& line);

}  // namespace gxeplan
