/*
 * Finds the analysis function of a test kind in one constant table indexed by the enum's value,
 * and either runs it on records at once or bundles it with a tail and a critical value.
 */
#pragma once
// The analysis of each test as the tests of sim/ run it: the table of tests that chooses
// them for the planner is a floor above (solve/tests.h).

#include <string_view>

#include "engine/test_power.h"
#include "sim/analysis.h"
#include "sim/simulate_power.h"

namespace gxeplan {

struct TestAnalysis {
  TestKind test;
  std::string_view name;
  StudyAnalysisFunction analyse;
  // Handed on by analysis_of alone; analyse_study runs the function without consulting it.
  bool estimates;
};

// The rows stand in the order of TestKind's values, since test_analysis uses the value as the
// index; wald_null and score share one function.
inline constexpr TestAnalysis kTestAnalyses[] = {
    {TestKind::wald_null, "wald-null", score_analysis, false},
    {TestKind::wald, "wald", wald_analysis, true},
    {TestKind::lrt, "lrt", likelihood_ratio_analysis, true},
    {TestKind::case_only, "case-only", case_only_analysis, true},
    {TestKind::score, "score", score_analysis, false},
    {TestKind::joint, "joint", joint_analysis, true},
    {TestKind::eb, "eb", eb_analysis, true},
};

inline const TestAnalysis& test_analysis(TestKind test) {
  return kTestAnalyses[static_cast<int>(test)];
}
// A row added or dropped ahead of eb shifts it off its own value and stops the build.
static_assert(kTestAnalyses[static_cast<int>(TestKind::eb)].test == TestKind::eb);

inline std::string_view test_name(TestKind test) { return test_analysis(test).name; }

inline std::string_view tail_name(Tail tail) {
  return tail == Tail::upper ? "upper" : tail == Tail::lower ? "lower" : "both";
}

inline StudyAnalysis analysis_of(TestKind test, Tail tail, double zalpha) {
  return {test_analysis(test).analyse, test_analysis(test).estimates, tail, zalpha};
}

inline AnalysisOutcome analyse_study(const FitRecords& records, TestKind test, Tail tail,
                                     double zalpha) {
  return test_analysis(test).analyse(records, tail, zalpha);
}

}  // namespace gxeplan
