#pragma once
// The tests of the interaction, defined once: one row of kTests (tests.cpp) per test holds
// its name and words, the designs and tails it takes, its asymptotic power from one
// evaluation of the design, and the analysis that the simulation runs on every study. The
// options, the help, the manual, the text table, the charts, the simulation and the faces
// read it, so that a test added to the planner is one row here and its mathematics.

#include <span>
#include <string>
#include <string_view>

#include "engine/design/design_model.h"
#include "engine/design/design_power.h"
#include "engine/design/fixed_alternative.h"
#include "engine/design/likelihood_ratio.h"
#include "engine/design/two_terms.h"
#include "engine/test_power.h"
#include "sim/analysis.h"
#include "sim/linear_analysis.h"
#include "solve/design_row.h"
#include "solve/linear_power.h"
#include "solve/scan_design.h"

namespace gxeplan {

// What the power of a test is formed from: one evaluation of the design's cells at a
// total sample size ntot, the fit of the test's null model when it needs one, and its
// statistic's mean and spread at the alternative when the approximation (or its mean)
// takes them.
struct TestEvaluation {
  const DesignModel& model;
  const DesignCounts& counts;
  const PowerValues& values;
  const RatioStatistic& ratio;
  double zalpha;
  Tail tail;
  double ntot;
  const StatisticSpread& spread;
  double alpha;  // the level, for a test whose critical value is not zalpha
  Approximation approximation;
  // The estimators' parts of the empirical-Bayes test (solve/scan_design.h); nullptr for
  // the others.
  const ScanDesign* scan = nullptr;
  // Where a test whose estimate is biased says by how much (the empirical-Bayes test's
  // depends on the total); nullptr when not asked.
  double* bias = nullptr;
};

struct TestSpec {
  TestKind id = {};
  std::string_view name = {};  // as --test takes it: "wald-null"
  std::string_view words =
      {};  // as the text table and the charts state it: "Wald test, null variance"
  // The phrase of the help's --test entry ("wald (the alternative's variance in both)"),
  // the manual's entry (after the name), and the faces' documentation of the name.
  std::string_view help = {};
  std::string_view manual = {};
  std::string_view doc = {};
  // Whether the fit of its null model (the model without interaction, or without the
  // genotype too) to the alternative's expected counts (engine/design/likelihood_ratio.h)
  // is part of the test's power.
  bool needs_null_fit = false;
  RatioModel null_model = RatioModel::no_interaction;
  // The statistic's mean per subject and first-order spread at the alternative
  // (engine/design/fixed_alternative.h), formed once per design where the fixed
  // approximation takes it, or always when the mean is its (the score test's); nullptr
  // for a test whose power takes neither.
  StatisticSpread (*spread)(const DesignModel& model, const RatioStatistic& null_fit) = nullptr;
  bool mean_from_spread = false;
  // Whether its mean is the spread's when the controls carry an association the test's
  // model leaves out (a common disease in a population of independent genotype and
  // exposure: DesignModel::prevalent), under either approximation.
  bool spread_when_biased = false;
  // The power for the evaluation's tail; false when it cannot be trusted.
  bool (*power)(const TestEvaluation& evaluation, double& power) = nullptr;
  // Empty when every row of the grid may take the test; otherwise why not.
  // Whether a row's design takes the test (nullptr: every row's does); the status of a row
  // that does not ("case-only needs or-ge 1"), and the message that refuses a plan none of
  // whose rows does.
  bool (*applies)(const DesignRow& row) = nullptr;
  std::string_view inapplicable = {};
  std::string_view refusal = {};
  // The analysis of one simulated study (sim/analysis.h), its words ("the score test"),
  // and whether it estimates the interaction (the score test fits no interaction).
  StudyAnalysisFunction analysis = nullptr;
  std::string_view simulated = {};
  bool estimates = true;
  // The test's 2-df form for the codominant coding, both interaction terms together
  // (engine/design/two_terms.h), and its simulated analysis; a test without one is no
  // test a codominant row can take.
  bool two_terms = false;
  TwoTermsTest two_terms_test = TwoTermsTest::wald;
  StudyAnalysisFunction two_terms_analysis = nullptr;
  // For a quantitative outcome: the power from the exact distribution of its least-squares
  // statistic (solve/linear_power.h), the analysis of a simulated study and its words
  // (sim/linear_analysis.h). nullptr for a test of case-control data alone: a row of a
  // quantitative outcome is then inapplicable, its status linear_inapplicable, and a plan
  // none of whose rows takes its test is refused with linear_refusal.
  bool (*linear_power)(const LinearEvaluation& evaluation, double& power) = nullptr;
  LinearAnalysisFunction linear_analysis = nullptr;
  std::string_view linear_simulated = {};
  std::string_view linear_inapplicable = {};
  std::string_view linear_refusal = {};
};

// Every test, in the order of the enumeration.
std::span<const TestSpec> tests();
const TestSpec& test_spec(TestKind test);

// Why a row's test cannot take its design: the row's status ("case-only needs or-ge 1")
// and the message that refuses a plan none of whose rows it can take. Empty when it can:
// a test of one interaction term with a codominant row, a 2-df test with one tail, or the
// test's own condition (TestSpec::applies).
struct Inapplicability {
  std::string_view status = {};
  std::string_view refusal = {};
};
Inapplicability inapplicability(const DesignRow& row);
// The statuses of the codominant rows a test cannot take, beside the tests' own.
std::span<const std::string_view> two_terms_statuses();

// "wald-null", "wald", "lrt", "case-only", "score", "joint", "eb".
std::string_view test_name(TestKind test);
bool test_of(std::string_view name, TestKind& test);

}  // namespace gxeplan
