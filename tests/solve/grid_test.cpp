// The rows of the table's grid and the validity rules of its parameters.

#include "solve/grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "solve/value_list.h"

namespace gxeplan {
namespace {

TEST(Grid, TheFirstParameterVariesSlowestAndMissingOnesAreSkipped) {
  Grid grid;
  grid.set(Param::k, {2, 3});
  grid.set(Param::probg, {0.5});
  grid.set(Param::c, {1, 2});
  grid.set(Param::oretb, {1.5});
  grid.set(Param::orgtb, {2});
  grid.set(Param::ncases, {100, 200, 300});
  grid.set(Param::power0, {0.8});
  ASSERT_EQ(grid.rows(), 12u);
  // Row 7 is k = 3 (7 / 6 = 1), c = 1 (7 % 6 / 3 = 0), ncases = 200 (7 % 3 = 1).
  const DesignRow row = grid.row(7);
  EXPECT_EQ(row.k, 3.0);
  EXPECT_EQ(row.c, 1.0);
  EXPECT_EQ(row.ncases, 200);
  // No values were set for orintb, so the row keeps zero, which value_rule refuses as a given
  // value.
  EXPECT_EQ(row.orintb, 0.0);
  EXPECT_EQ(row.power0, 0.8);
  EXPECT_EQ(grid.row(0).ncases, 100);
  EXPECT_EQ(grid.row(1).ncases, 200);
  // Row 3 is where c first steps on, after the three ncases: 3 % 6 / 3 = 1.
  EXPECT_EQ(grid.row(3).c, 2.0);
  // The last row takes the last value of each list: 11 / 6 = 1, 11 % 6 / 3 = 1, 11 % 3 = 2.
  EXPECT_EQ(grid.row(11).k, 3.0);
  EXPECT_EQ(grid.row(11).c, 2.0);
  EXPECT_EQ(grid.row(11).ncases, 300);
}

TEST(Grid, ACountOfRowsBeyondTheLimitSaturatesInsteadOfOverflowing) {
  Grid grid;
  const std::vector<double> many(5000, 1.0);
  for (Param p : {Param::k, Param::probg, Param::c, Param::oretb, Param::orgtb}) grid.set(p, many);
  // Five lists of 5000 would make 3.125e18 rows; the count stops at one past the limit, so a grid
  // that is too large stays distinct from a full one.
  EXPECT_EQ(grid.rows(), kMaxRows + 1);
  Grid at_limit;
  at_limit.set(Param::k, std::vector<double>(10'000, 2.0));
  at_limit.set(Param::c, std::vector<double>(1'000, 1.0));
  // 10,000 times 1,000 is the limit itself and is reported unchanged. The values are all alike, so
  // this also shows that duplicates count as separate rows.
  EXPECT_EQ(at_limit.rows(), kMaxRows);
}

struct Rule {
  Param param;
  double value;
  bool valid;
};

TEST(ValueRule, EachParameterKeepsTheCalculatorsBounds) {
  // Comparisons with NaN are false, so a rule that only looked for values outside its bounds would
  // let it through.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The cases sit on either side of each bound: k and ncases include their ends, the probabilities
  // exclude 0 and 1, and ncases ends at 2^31 - 1, the largest signed 32-bit integer.
  const Rule cases[] = {
      {Param::k, 2, true},
      {Param::k, 100, true},
      {Param::k, 1, false},
      {Param::k, 2.5, false},
      {Param::k, 101, false},
      {Param::k, nan, false},
      {Param::probg, 0.5, true},
      {Param::probg, 0, false},
      {Param::probg, 1, false},
      {Param::probg, nan, false},
      {Param::c, 0.01, true},
      {Param::c, 0, false},
      {Param::c, -1, false},
      {Param::oretb, 1, true},
      {Param::oretb, 0, false},
      {Param::orgtb, 1, true},
      {Param::orgtb, -2, false},
      {Param::orintb, 0.5, true},
      {Param::orintb, 0, false},
      {Param::ncases, 2, true},
      {Param::ncases, 1, false},
      {Param::ncases, 2.5, false},
      {Param::ncases, 2147483647, true},
      {Param::ncases, 2147483648, false},
      {Param::power0, 0.95, true},
      {Param::power0, 0, false},
      {Param::power0, 1, false},
      {Param::power0, nan, false},
  };
  for (const Rule& c : cases) {
    // An empty text means the value is accepted; otherwise the text is the rule it broke.
    EXPECT_EQ(value_rule(c.param, c.value).empty(), c.valid)
        << option_name(c.param) << " " << c.value;
  }
}

// The texts are compared whole and use names such as or-e and ror, not the enumerators' names, so
// a changed bound or wording must be changed here too.
TEST(ValueRule, NamesTheRuleThatIsBroken) {
  EXPECT_EQ(value_rule(Param::k, 1.5), "(k a whole number from 2 to 100)");
  EXPECT_EQ(value_rule(Param::probg, 1.5), "(0 < probg < 1)");
  EXPECT_EQ(value_rule(Param::c, 0), "(c > 0)");
  EXPECT_EQ(value_rule(Param::oretb, 0), "(or-e > 0)");
  EXPECT_EQ(value_rule(Param::orgtb, 0), "(or-g > 0)");
  EXPECT_EQ(value_rule(Param::orintb, 0), "(ror > 0)");
  EXPECT_EQ(value_rule(Param::ncases, 1), "(ncases a whole number from 2 to 2147483647)");
  EXPECT_EQ(value_rule(Param::power0, 1), "(0 < power < 1)");
}

}  // namespace
}  // namespace gxeplan
