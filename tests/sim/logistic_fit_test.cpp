#include "sim/logistic_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/cell_model.h"
#include "engine/evaluate_power.h"
#include "tests/support/study_builder.h"

namespace gxeplan {
namespace {

GroupedCounts k2_table(double y11, double y12, double y21, double y22, double z11, double z12,
                       double z21, double z22) {
  GroupedCounts counts;
  counts.cases(1, 1) = y11;
  counts.cases(1, 2) = y12;
  counts.cases(2, 1) = y21;
  counts.cases(2, 2) = y22;
  counts.controls(1, 1) = z11;
  counts.controls(1, 2) = z12;
  counts.controls(2, 1) = z21;
  counts.controls(2, 2) = z22;
  return counts;
}

// The expected counts follow the model exactly, so the maximum lies at the model's own
// coefficients and the information there is the engine's. The fit stops within
// kFitTolerance of the maximum; 1e-8 leaves room for that and for the rounding of the
// counts, which moves the maximum by about 1e-15 relative.
constexpr double kRecoveryTolerance = 1e-8;

TEST(LogisticFit, ExpectedCountsGiveBackTheModelAndItsVariance) {
  const StudyInput studies[] = {
      make_study({2, 0.3, 1.0, 1.5, 1.5, 2.0}),
      make_study({4, 0.2, 2.0, 0.5, 0.5, 2.5}),
      make_study({10, 0.05, 4.0, 3.0, 0.8, 0.4}),
      make_study({6, 0.6, 0.5, 1.0, 1.0, 1.0}),
  };
  for (const StudyInput& study : studies) {
    CellModel model;
    build_cell_model(study, model);
    ExpectedCounts expected;
    PowerValues values;
    const double ntot = 2400.0;
    ASSERT_TRUE(evaluate_power(model, kZalpha, ntot, expected, values));
    GroupedCounts counts;
    counts.cases = expected.case1;
    counts.controls = expected.ctl1;

    const FitSummary fit = fit_logistic(counts, static_cast<int>(study.k));
    ASSERT_EQ(fit.status, FitStatus::converged) << "k = " << study.k;
    EXPECT_LE(fit.iterations, 10);
    EXPECT_NEAR(fit.alpha, expected.alpha1, kRecoveryTolerance) << "k = " << study.k;
    EXPECT_NEAR(fit.betag, model.betag, kRecoveryTolerance) << "k = " << study.k;
    EXPECT_NEAR(fit.betae, model.betae, kRecoveryTolerance) << "k = " << study.k;
    EXPECT_NEAR(fit.betaint, model.betaint, kRecoveryTolerance) << "k = " << study.k;
    EXPECT_NEAR(fit.varint / values.varint1, 1.0, kRecoveryTolerance) << "k = " << study.k;

    // Counts scaled by s hold the same model with s times the information.
    GroupedCounts doubled = counts;
    for (int j = 1; j <= 2; ++j) {
      for (int i = 1; i <= static_cast<int>(study.k); ++i) {
        doubled.cases(j, i) *= 2.0;
        doubled.controls(j, i) *= 2.0;
      }
    }
    const FitSummary fit2 = fit_logistic(doubled, static_cast<int>(study.k));
    ASSERT_EQ(fit2.status, FitStatus::converged);
    EXPECT_NEAR(fit2.betaint, model.betaint, kRecoveryTolerance);
    EXPECT_NEAR(2.0 * fit2.varint / values.varint1, 1.0, kRecoveryTolerance);
  }
}

// For k = 2 the model is saturated: the product coefficient is the log ratio of the
// cases' and the controls' cross-product ratios (Woolf), its variance the sum of the
// reciprocal counts. The closed forms and the fit round differently; 1e-10 relative is
// far above that and far below any fault.
TEST(LogisticFit, TwoLevelsGiveTheSaturatedClosedForm) {
  constexpr double kClosedFormTolerance = 1e-10;
  const GroupedCounts tables[] = {
      k2_table(40, 25, 13, 31, 60, 55, 20, 12),
      k2_table(1, 1, 1, 1, 1, 1, 1, 1),
      k2_table(3, 900, 7, 2, 1000, 4, 5, 800),
  };
  for (const GroupedCounts& t : tables) {
    const double y11 = t.cases(1, 1), y12 = t.cases(1, 2), y21 = t.cases(2, 1), y22 = t.cases(2, 2);
    const double z11 = t.controls(1, 1), z12 = t.controls(1, 2), z21 = t.controls(2, 1),
                 z22 = t.controls(2, 2);
    const double betaint =
        std::log((y11 * y22) / (y12 * y21)) - std::log((z11 * z22) / (z12 * z21));
    const double varint =
        1 / y11 + 1 / y12 + 1 / y21 + 1 / y22 + 1 / z11 + 1 / z12 + 1 / z21 + 1 / z22;
    const double betae = std::log(y12 / z12) - std::log(y11 / z11);
    const double betag = std::log(y21 / z21) - std::log(y11 / z11);

    const FitSummary fit = fit_logistic(t, 2);
    ASSERT_EQ(fit.status, FitStatus::converged);
    EXPECT_NEAR(fit.alpha, std::log(y11 / z11), kClosedFormTolerance);
    EXPECT_NEAR(fit.betag, betag, kClosedFormTolerance);
    EXPECT_NEAR(fit.betae, betae, kClosedFormTolerance);
    EXPECT_NEAR(fit.betaint, betaint, kClosedFormTolerance * std::fabs(betaint) + 1e-12);
    EXPECT_NEAR(fit.varint / varint, 1.0, kClosedFormTolerance);
  }
}

// With two levels the model is saturated and an empty cell leaves no maximum; with more
// levels one empty cell among overlapping ones still has one, and the fit finds it.
TEST(LogisticFit, AnEmptyCellSeparatesTheSaturatedTableOnly) {
  struct Case {
    int levels;
    int j;
    int i;
    bool cases;  // empty the cases of cell (j, i), else its controls
    FitStatus status;
  };
  const Case cases[] = {{2, 2, 2, true, FitStatus::separated},
                        {2, 1, 1, false, FitStatus::separated},
                        {4, 2, 3, true, FitStatus::converged},
                        {4, 1, 4, false, FitStatus::converged},
                        {10, 2, 1, true, FitStatus::converged}};
  for (const Case& t : cases) {
    GroupedCounts counts;
    for (int j = 1; j <= 2; ++j) {
      for (int i = 1; i <= t.levels; ++i) {
        counts.cases(j, i) = 10.0 + i;
        counts.controls(j, i) = 20.0 + j;
      }
    }
    (t.cases ? counts.cases : counts.controls)(t.j, t.i) = 0.0;
    EXPECT_EQ(fit_logistic(counts, t.levels).status, t.status)
        << "k = " << t.levels << ", cell (" << t.j << ", " << t.i << ")";
  }
}

// Individual subjects whose exposure separates them: the cases above 0 and the controls
// below, or among the cases the coding 1 above 0; with two subjects of each coding moved
// to the other side, they overlap.
struct Subjects {
  std::vector<double> x, z, cases, controls;

  Subjects(bool case_only, bool overlap) {
    for (int m = 0; m < 400; ++m) {
      const double score = (m - 200) + 0.5;
      const bool above = (score > 0.0) != (overlap && (m % 380 == 10 || m % 380 == 11));
      x.push_back(case_only ? (above ? 1.0 : 0.0) : m % 2);
      z.push_back(score / 100.0);
      cases.push_back(case_only || above ? 1.0 : 0.0);
      controls.push_back(case_only || above ? 0.0 : 1.0);
    }
  }
  FitRecords records() const {
    return {x.size(), x.data(), z.data(), cases.data(), controls.data(), false};
  }
};

// Such data have no maximum, the likelihood rising towards 1: the fit took its 50
// iterations to say so, seconds for a study of a million subjects, and now ends at the
// first iterate that separates them. Overlapping, they have a maximum.
TEST(LogisticFit, SeparatedSubjectsEndAtTheFirstIterateThatSeparatesThem) {
  for (const FitModel model :
       {FitModel::interaction, FitModel::no_interaction, FitModel::case_only}) {
    const bool case_only = model == FitModel::case_only;
    const FitSummary separated = fit_logistic(Subjects(case_only, false).records(), model);
    EXPECT_EQ(separated.status, FitStatus::not_converged) << static_cast<int>(model);
    EXPECT_LE(separated.iterations, 10) << static_cast<int>(model);
    const FitSummary overlapping = fit_logistic(Subjects(case_only, true).records(), model);
    EXPECT_EQ(overlapping.status, FitStatus::converged) << static_cast<int>(model);
  }
}

TEST(LogisticFit, RefusesCountsThatAreNotCounts) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const GroupedCounts valid = k2_table(5, 6, 7, 8, 9, 10, 11, 12);
  struct Case {
    const char* what;
    double value;
    int levels;
  };
  const Case cases[] = {{"negative", -1.0, 2},
                        {"not a number", nan, 2},
                        {"infinite", inf, 2},
                        {"one level", 5.0, 1},
                        {"beyond the tables", 5.0, kMaxLevels + 1}};
  for (const Case& t : cases) {
    GroupedCounts counts = valid;
    counts.controls(2, 1) = t.value;
    const FitSummary fit = fit_logistic(counts, t.levels);
    EXPECT_EQ(fit.status, FitStatus::invalid_counts) << t.what;
  }
}

// Counts many orders of magnitude apart put the maximum far out (coefficients up to
// about 110 or 690), where the weights n·pi·(1 - pi) span as many orders: the fit either
// converges or says it did not, and never hands back a value that is not a number.
TEST(LogisticFit, ExtremeButValidTablesEndCleanly) {
  const GroupedCounts tables[] = {
      k2_table(1e12, 1, 1, 1e12, 1, 1e12, 1e12, 1),
      k2_table(1e-300, 1, 1, 1, 1, 1, 1, 1),
      k2_table(1e300, 1e300, 1e300, 1e300, 1, 1, 1, 1),
  };
  for (const GroupedCounts& t : tables) {
    const FitSummary fit = fit_logistic(t, 2);
    EXPECT_LE(fit.iterations, kMaxFitIterations);
    if (fit.status == FitStatus::converged) {
      EXPECT_TRUE(std::isfinite(fit.betaint));
      EXPECT_TRUE(std::isfinite(fit.varint));
      EXPECT_GT(fit.varint, 0.0);
    } else {
      EXPECT_EQ(fit.status, FitStatus::not_converged);
    }
  }
}

}  // namespace
}  // namespace gxeplan
