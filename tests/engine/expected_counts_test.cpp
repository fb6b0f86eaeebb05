// Tests of expected_counts: the sums over the cells, the scaling with the sample size and
// the intercepts.

#include "engine/expected_counts.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/study_builder.h"

namespace gxeplan {
namespace {

// Sums of up to 200 counts, each a product of four rounded factors: a few ulps per count.
constexpr double kSumTolerance = 1e-13;
// An intercept is a logarithm of a quotient of such counts; compared in absolute terms.
constexpr double kInterceptTolerance = 1e-13;

// The counts come back through an output parameter; returning them by value lets a test hold two
// sample sizes of one model side by side.
ExpectedCounts counts_at(const CellModel& model, double ntot) {
  ExpectedCounts counts{};
  expected_counts(model, ntot, counts);
  return counts;
}

// Both indices start at 1: j runs over the two genotypes and i over the first k exposure levels,
// so k must be the level count the model was built with. At k = 100 this adds 200 cells, the
// length kSumTolerance allows for.
double cell_sum(const CellTable& t, int k) {
  double sum = 0.0;
  for (int j = 1; j <= 2; ++j) {
    for (int i = 1; i <= k; ++i) sum += t(j, i);
  }
  return sum;
}

constexpr StudyParams kStudies[] = {{2, 0.5, 1, 1, 1, 1},
                                    {3, 0.2, 0.5, 2, 3, 0.5},
                                    {4, 0.3, 1, 1.5, 2, 2},
                                    {10, 0.05, 4, 20, 0.3, 5},
                                    {100, 0.7, 0.01, 3, 1, 1.2}};

TEST(ExpectedCounts, CasesAndControlsAddUpToTheirShareOfTheSample) {
  const double ntot = 1234.5;
  for (const StudyParams& s : kStudies) {
    SCOPED_TRACE(s.k);
    const CellModel model = make_model(s);
    const ExpectedCounts counts = counts_at(model, ntot);
    const int k = static_cast<int>(s.k);
    // There are c controls per case, so cases take 1/(c + 1) of the sample and controls the rest.
    // With c = 0.5, 1234.5 subjects split into 823 cases and 411.5 controls; counts are
    // expectations and need not be whole.
    const double cases = ntot / (s.c + 1);
    const double controls = s.c * ntot / (s.c + 1);
    EXPECT_NEAR(cell_sum(counts.case1, k), cases, kSumTolerance * ntot);
    EXPECT_NEAR(cell_sum(counts.case0, k), cases, kSumTolerance * ntot);
    EXPECT_NEAR(cell_sum(counts.ctl1, k), controls, kSumTolerance * ntot);
    EXPECT_NEAR(cell_sum(counts.ctl0, k), controls, kSumTolerance * ntot);
    for (int j = 1; j <= 2; ++j) {
      for (int i = 1; i <= k; ++i) {
        // Exact comparison holds because the controls do not depend on the interaction, and each
        // total is a single addition of the two stored counts.
        EXPECT_EQ(counts.ctl1(j, i), counts.ctl0(j, i));
        EXPECT_EQ(counts.tot1(j, i), counts.case1(j, i) + counts.ctl1(j, i));
        EXPECT_EQ(counts.tot0(j, i), counts.case0(j, i) + counts.ctl0(j, i));
      }
    }
  }
}

TEST(ExpectedCounts, DoublingTheSampleDoublesEveryCountAndKeepsTheIntercepts) {
  for (const StudyParams& s : kStudies) {
    SCOPED_TRACE(s.k);
    const CellModel model = make_model(s);
    const ExpectedCounts once = counts_at(model, 777.7);
    // Doubling changes only the binary exponent, so every rounded product doubles without new
    // error and EXPECT_EQ is justified. A factor such as 3 would need a tolerance.
    const ExpectedCounts twice = counts_at(model, 2 * 777.7);
    const int k = static_cast<int>(s.k);
    for (int j = 1; j <= 2; ++j) {
      for (int i = 1; i <= k; ++i) {
        EXPECT_EQ(twice.case1(j, i), 2 * once.case1(j, i));
        EXPECT_EQ(twice.ctl1(j, i), 2 * once.ctl1(j, i));
        EXPECT_EQ(twice.tot1(j, i), 2 * once.tot1(j, i));
        EXPECT_EQ(twice.case0(j, i), 2 * once.case0(j, i));
        EXPECT_EQ(twice.ctl0(j, i), 2 * once.ctl0(j, i));
        EXPECT_EQ(twice.tot0(j, i), 2 * once.tot0(j, i));
      }
    }
    // The factor 2 cancels in the quotient under the logarithm, so the intercepts must match to
    // the last bit.
    EXPECT_EQ(twice.alpha1, once.alpha1);
    EXPECT_EQ(twice.alpha0, once.alpha0);
  }
}

TEST(ExpectedCounts, NoInteractionGivesBothModelsTheSameCounts) {
  // The last parameter, the interaction odds ratio, is 1, so the alternative model coincides with
  // the null one and both sets of counts must be identical.
  const CellModel model = make_model({6, 0.4, 2, 3, 0.5, 1});
  const ExpectedCounts counts = counts_at(model, 900);
  for (int j = 1; j <= 2; ++j) {
    for (int i = 1; i <= 6; ++i) {
      EXPECT_EQ(counts.case1(j, i), counts.case0(j, i));
      EXPECT_EQ(counts.tot1(j, i), counts.tot0(j, i));
    }
  }
  EXPECT_EQ(counts.alpha1, counts.alpha0);
}

TEST(ExpectedCounts, UnitOddsRatiosSpreadTheCasesLikeTheControls) {
  const double ntot = 600;
  for (double c : {1.0, 2.0, 0.25}) {
    SCOPED_TRACE(c);
    const CellModel model = make_model({3, 0.2, c, 1, 1, 1});
    const ExpectedCounts counts = counts_at(model, ntot);
    for (int j = 1; j <= 2; ++j) {
      for (int i = 1; i <= 3; ++i) {
        // With every odds ratio at 1, cases follow the population, where a cell's share is the
        // product of its exposure and genotype probabilities.
        const double share = model.pe(i) * model.pg(j);
        EXPECT_NEAR(counts.case1(j, i), share * ntot / (c + 1), kSumTolerance * ntot);
      }
    }
    // Each cell then holds cases and controls as 1 to c, so the intercept is the log of 1/c: 0 for
    // c = 1, about -0.69 for c = 2 and 1.39 for c = 0.25.
    EXPECT_NEAR(counts.alpha1, std::log(1 / c), kInterceptTolerance);
    EXPECT_NEAR(counts.alpha0, std::log(1 / c), kInterceptTolerance);
  }
}

TEST(ExpectedCounts, InterceptIsTheLogOddsOfTheCaseFractionPlusTheNormaliser) {
  for (const StudyParams& s : kStudies) {
    SCOPED_TRACE(s.k);
    const CellModel model = make_model(s);
    const ExpectedCounts counts = counts_at(model, 5000);
    // The expected value uses only the model's fields, so it checks the intercepts by a route that
    // does not involve the counts or the 5000 subjects.
    const double log_odds = std::log(model.fcase / (1 - model.fcase));
    EXPECT_NEAR(counts.alpha1, log_odds + model.a1, kInterceptTolerance);
    EXPECT_NEAR(counts.alpha0, log_odds + model.a0, kInterceptTolerance);
  }
}

}  // namespace
}  // namespace gxeplan
