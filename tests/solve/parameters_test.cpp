// The tables of parameters, settings and tests that every face reads: what the faces rely
// on of them, checked once here rather than in each face.
#include "solve/parameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "solve/tests.h"

namespace gxeplan {
namespace {

TEST(Parameters, StandInTheOrderOfTheirEnumerationWithOneOptionAndKeywordEach) {
  std::set<std::string_view> options;
  std::set<std::string_view> keywords;
  for (std::size_t n = 0; n < parameters().size(); ++n) {
    const ParamSpec& p = parameters()[n];
    EXPECT_EQ(p.id, static_cast<Param>(n)) << p.option;
    EXPECT_TRUE(options.insert(p.option).second) << p.option;
    EXPECT_TRUE(keywords.insert(p.keyword).second) << p.keyword;
    // R's and Python's arguments and the columns are the options with '_' for '-'.
    std::string keyword(p.option);
    std::replace(keyword.begin(), keyword.end(), '-', '_');
    EXPECT_EQ(p.keyword, keyword);
    // The test's help lists the tests of their own table (table/help.cpp).
    if (p.id != Param::test) {
      EXPECT_FALSE(p.help.empty()) << p.option;
    }
  }
  for (const SettingSpec& s : settings()) {
    EXPECT_TRUE(options.insert(s.option).second) << s.option;
    EXPECT_TRUE(keywords.insert(s.keyword).second) << s.keyword;
  }
}

// A row that is not given a parameter holds its fallback, which must be a value the
// parameter takes: an enumeration's name, or a number its rule keeps where the parameter
// is optional (an association of 1, the level 0.05).
TEST(Parameters, HaveFallbacksTheirRulesKeep) {
  for (const ParamSpec& p : parameters()) {
    if (p.kind == ValueKind::names) {
      EXPECT_FALSE(name_of(p.id, p.fallback).empty()) << p.option;
      EXPECT_EQ(p.valid, nullptr) << p.option;
      continue;
    }
    ASSERT_NE(p.valid, nullptr) << p.option;
    EXPECT_FALSE(p.rule.empty()) << p.option;
    if (p.need == Need::optional && !p.fallback_outside_rule) {
      EXPECT_EQ(value_rule(p.id, p.fallback), "") << p.option;
    }
  }
}

TEST(Parameters, PutTheirRulesIntoTheirTextsOnceEach) {
  const ParamSpec& k = parameter(Param::k);
  EXPECT_EQ(with_rule(k, "{rule}; {condition}"),
            "k a whole number from 2 to 100; a whole number from 2 to 100");
  EXPECT_EQ(with_rule(parameter(Param::exposure_prev), "{rule}, binary"),
            "0 < exposure-prev < 1, binary");
  // The manual writes an option's hyphen as groff's minus sign.
  EXPECT_EQ(with_rule(parameter(Param::exposure_prev), "{rule}.", true),
            "0 < exposure\\-prev < 1.");
  EXPECT_EQ(value_rule(Param::k, 101), "(k a whole number from 2 to 100)");
  // The smallest double: half of it is 0, whose quantile is not finite.
  EXPECT_EQ(value_rule(Param::alpha, 5e-324), "(alpha too small for a finite critical value)");
  EXPECT_EQ(value_rule(Param::alpha, 2), "(0 < alpha < 1)");
}

TEST(Tests, StandInTheOrderOfTheirEnumerationEachWithItsPowerAndAnalysis) {
  std::set<std::string_view> names;
  for (std::size_t n = 0; n < tests().size(); ++n) {
    const TestSpec& t = tests()[n];
    EXPECT_EQ(t.id, static_cast<TestKind>(n)) << t.name;
    EXPECT_TRUE(names.insert(t.name).second) << t.name;
    EXPECT_NE(t.power, nullptr) << t.name;
    EXPECT_NE(t.analysis, nullptr) << t.name;
    EXPECT_FALSE(t.words.empty() || t.help.empty() || t.manual.empty() || t.doc.empty()) << t.name;
    TestKind read{};
    ASSERT_TRUE(test_of(t.name, read));
    EXPECT_EQ(read, t.id);
  }
  // The test parameter's names are the tests'.
  EXPECT_EQ(parameter(Param::test).names.size(), tests().size());
}

}  // namespace
}  // namespace gxeplan
