// The typed cell as each format writes it: the precision rules of the text table, the
// shortest round trip of CSV and TSV, and JSON's integers, reals and null.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "plan/json_rows.h"

namespace gxeplan {
namespace {

struct Case {
  const char* what;
  Cell cell;
  std::string text, separated, json;
};

// Expected texts: the rules as the help states them. 1/3 to 15 digits in the text table
// and whole elsewhere; 0.015625 = 1/64 is an exact tie of five decimals, rounded up.
TEST(Cell, EachFormatWritesTheSameCellByItsOwnRules) {
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"absent", absent_cell(), "-", "", "null"},
      {"count", integer_cell(2147483647), "2147483647", "2147483647", "2147483647"},
      {"given", real_cell(0.1 + 0.2, TextDigits::shortest), "0.30000000000000004",
       "0.30000000000000004", "0.30000000000000004"},
      {"whole derived", real_cell(76.0, TextDigits::derived), "76", "76", "76.0"},
      {"derived", real_cell(1.0 / 3.0, TextDigits::derived), "0.333333333333333",
       "0.3333333333333333", "0.3333333333333333"},
      {"overflowing", real_cell(inf, TextDigits::derived), "-", "", "null"},
      {"ror", real_cell(1.234567891, TextDigits::ror), "1.23457", "1.234567891", "1.234567891"},
      {"largest ror", real_cell(1e6, TextDigits::ror), "1e+06", "1e+06", "1000000.0"},
      {"power tie", real_cell(0.015625, TextDigits::calculator), ".01563", "0.015625", "0.015625"},
      {"power one", real_cell(1.0, TextDigits::calculator), "1.00000", "1", "1.0"},
      {"status", text_cell("not computable"), "not computable", "not computable",
       "\"not computable\""},
      {"yes", boolean_cell(true), "yes", "yes", "true"},
      {"no", boolean_cell(false), "no", "no", "false"},
  };
  for (const Case& c : cases) {
    std::string text = "|";
    std::string separated = "|";
    std::string json = "|";
    append_text(c.cell, text);
    append_separated(c.cell, separated);
    append_json(c.cell, json);
    EXPECT_EQ(text, "|" + c.text) << c.what;
    EXPECT_EQ(separated, "|" + c.separated) << c.what;
    EXPECT_EQ(json, "|" + c.json) << c.what;
  }
}

}  // namespace
}  // namespace gxeplan
