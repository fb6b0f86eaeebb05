// The value syntax of the table's options: numbers, comma lists and ranges.

#include "solve/value_list.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace gxeplan {
namespace {

struct Accepted {
  std::string text;
  std::vector<double> values;
};

// Every expected value is the double the C++ literal gives, the value a user typing it
// would mean; the ranges must land on exactly these doubles.
TEST(ValueList, ReadsNumbersListsAndRangesToTheDoublesTheyName) {
  const Accepted cases[] = {
      {"2", {2.0}},
      {"1.5,2,3", {1.5, 2.0, 3.0}},
      {" 1.5 , 2 ", {1.5, 2.0}},
      {"+0.5,-2,1e-3", {0.5, -2.0, 1e-3}},
      {"0.1:0.3:0.1", {0.1, 0.2, 0.3}},
      {"0.7:0.9:0.1", {0.7, 0.8, 0.9}},
      {"2:2:1", {2.0}},
      {"2:3:5", {2.0}},
      {"1:2:0.25", {1.0, 1.25, 1.5, 1.75, 2.0}},
      {"100:1000:300", {100.0, 400.0, 700.0, 1000.0}},
      {"1,2:4:1,10", {1.0, 2.0, 3.0, 4.0, 10.0}},
  };
  for (const Accepted& c : cases) {
    const ValueList list = parse_value_list(c.text);
    EXPECT_EQ(list.error, "") << c.text;
    EXPECT_EQ(list.values, c.values) << c.text;
  }
}

// Adding the step again and again would drift: 0.1 added ten times is 0.9999999999999999.
TEST(ValueList, ALongRangeEndsOnItsLastValueWithoutDrift) {
  const ValueList list = parse_value_list("0:1:0.001");
  ASSERT_EQ(list.values.size(), 1001u);
  EXPECT_EQ(list.values[1], 0.001);
  EXPECT_EQ(list.values[700], 0.7);
  EXPECT_EQ(list.values[999], 0.999);
  EXPECT_EQ(list.values.back(), 1.0);
}

TEST(ValueList, RefusesEmptyBackwardsAndMalformedRangesAndNonNumbers) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "an empty value"},
      {"1,,2", "an empty value"},
      {"1,", "an empty value"},
      {"abc", "'abc' is not a number"},
      {"2x", "'2x' is not a number"},
      {"inf", "'inf' is not a number"},
      {"nan", "'nan' is not a number"},
      {"0x10", "'0x10' is not a number"},
      {"+-3", "'+-3' is not a number"},
      {"1e999", "'1e999' is out of range"},
      {"3:1:0.5", "range '3:1:0.5' runs backwards (TO is below FROM)"},
      {"1:3:0", "range '1:3:0' needs a STEP greater than 0"},
      {"1:3:-1", "range '1:3:-1' needs a STEP greater than 0"},
      {"1:3", "'1:3' is not a range FROM:TO:STEP"},
      {"1:2:3:4", "'1:2:3:4' is not a range FROM:TO:STEP"},
      {"1::1", "an empty value"},
      {"1:b:1", "'b' is not a number"},
      {"0:1e8:1", "range '0:1e8:1' gives more than 10000000 values"},
      {"0:1e300:1e-300", "range '0:1e300:1e-300' gives more than 10000000 values"},
  };
  for (const auto& [text, error] : cases) {
    const ValueList list = parse_value_list(text);
    EXPECT_EQ(list.error, error) << text;
    EXPECT_TRUE(list.values.empty()) << text;
  }
}

// The count stands in for the list where a limit on the product of lists is checked, so
// it must be the list's length for every text, and its error the list's error.
TEST(ValueList, CountIsTheLengthOfTheListAndItsErrorTheListsError) {
  const std::string texts[] = {"2",     "1.5,2,3", "0.1:0.3:0.1", "0:1:0.001",     "1,2:4:1,10",
                               "2:3:5", "",        "1,,2",        "abc",           "3:1:0.5",
                               "1:3:0", "1:3",     "0:1e8:1",     "1:10000000:1,2"};
  for (const std::string& text : texts) {
    const ValueList list = parse_value_list(text);
    const ValueCount counted = count_value_list(text);
    EXPECT_EQ(counted.count, list.values.size()) << text;
    EXPECT_EQ(counted.error, list.error) << text;
  }
}

TEST(ValueList, ShortestTextReadsBackAsTheSameDouble) {
  EXPECT_EQ(shortest(0.3), "0.3");
  EXPECT_EQ(shortest(4.0), "4");
  EXPECT_EQ(shortest(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(shortest(1e-300), "1e-300");
}

}  // namespace
}  // namespace gxeplan
