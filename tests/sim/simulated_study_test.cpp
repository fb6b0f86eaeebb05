/*
 * Checks how a study's control count is derived from its case count and how its cases and controls
 * are then drawn into cells by genotype row j and exposure level i. Models come from make_model,
 * and each random test seeds its own generator, so a failure repeats on every run. The draws are
 * held to exact group totals, to the expected counts on average, to empty cells where the weight
 * is zero, and to a refusal for designs or models that cannot be drawn.
 */
#include "sim/simulated_study.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "engine/cell_model.h"
#include "engine/expected_counts.h"
#include "tests/support/study_builder.h"

namespace gxeplan {
namespace {

TEST(ControlsForCases, TakeTheIntegerPartOfTheProduct) {
  // Held in 64 bits so that 2 * kMax32 below does not overflow.
  constexpr std::int64_t kMax32 = std::numeric_limits<std::int32_t>::max();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double c;
    std::int64_t ncases;
    std::optional<std::int64_t> expected;
  };
  // The product is cut, not rounded: 1.75 x 7 = 12.25 gives 12 and 0.5 x 3 = 1.5 gives 1. The
  // upper limit is inclusive: kMaxBinomialTrials itself is returned, and the next even product
  // above it gives no value. A ratio of zero is valid and gives no controls, while a negative
  // ratio or case count gives no value.
  const Case cases[] = {
      {2.0, 150, 300},
      {0.5, 3, 1},
      {1.75, 7, 12},
      {0.0, 10, 0},
      {1.0, kMax32, kMax32},
      // Beyond 2^31, as the controls of a large table row may be.
      {2.0, kMax32, 2 * kMax32},
      {1.0, kMaxBinomialTrials, kMaxBinomialTrials},
      {2.0, kMaxBinomialTrials / 2, kMaxBinomialTrials},
      {2.0, kMaxBinomialTrials / 2 + 1, std::nullopt},
      {1e7, kMax32, std::nullopt},
      {-0.5, 10, std::nullopt},
      {nan, 10, std::nullopt},
      {std::numeric_limits<double>::infinity(), 10, std::nullopt},
      {1.0, -1, std::nullopt},
  };
  for (const Case& t : cases) {
    EXPECT_EQ(controls_for_cases(t.c, t.ncases), t.expected) << t.c << " x " << t.ncases;
  }
}

TEST(DrawStudy, CountsAreWholeAndSumToTheDesignExactly) {
  struct Case {
    double k;
    StudyDesign design;
  };
  // The last with groups beyond 2^31, as a table's largest rows draw.
  const Case cases[] = {
      {2, {1, 1}}, {4, {37, 111}}, {10, {500, 1000}}, {100, {3, 2}}, {4, {3000000000, 6000000000}}};
  // One generator runs through all designs and repeats, so the 20 studies of a design are
  // different draws.
  std::mt19937_64 rng(20240611);
  for (const Case& t : cases) {
    const CellModel model = make_model({t.k, 0.3, 2.0, 2.0, 1.5, 3.0});
    for (int repeat = 0; repeat < 20; ++repeat) {
      GroupedCounts counts;
      ASSERT_TRUE(draw_study(model, t.design, rng, counts));
      double cases_sum = 0.0;
      double controls_sum = 0.0;
      for (int j = 1; j <= 2; ++j) {
        for (int i = 1; i <= static_cast<int>(t.k); ++i) {
          for (double v : {counts.cases(j, i), counts.controls(j, i)}) {
            EXPECT_GE(v, 0.0);
            // Counts are stored as doubles, so the type alone does not keep them whole.
            EXPECT_EQ(v, std::trunc(v));
          }
          cases_sum += counts.cases(j, i);
          controls_sum += counts.controls(j, i);
        }
      }
      // Equality is exact on purpose: whole numbers up to 6e9 add without rounding in a double, so
      // one subject lost or counted twice fails here.
      EXPECT_EQ(cases_sum, t.design.ncases) << "k = " << t.k;
      EXPECT_EQ(controls_sum, t.design.ncontrols) << "k = " << t.k;
    }
  }
}

// Each cell's count is binomial with the cell's share, so its mean over the draws lies
// within a few standard errors of the expected count; a cell drawn with another cell's
// share, or cases drawn over the control shares, is many standard errors off.
TEST(DrawStudy, MeanCountsMatchTheExpectedCountsCellByCell) {
  constexpr int kDraws = 4000;
  constexpr double kStandardErrors = 4.5;
  const CellModel model = make_model({4, 0.3, 2.0, 0.5, 2.0, 4.0});
  // The 1:2 split must match the model's c of 2.0, because expected_counts receives only the total
  // of 900 and takes the division into groups from the model.
  const StudyDesign design{300, 600};
  ExpectedCounts expected;
  expected_counts(model, 900.0, expected);

  CellTable case_sum{};
  CellTable control_sum{};
  std::mt19937_64 rng(7);
  for (int d = 0; d < kDraws; ++d) {
    GroupedCounts counts;
    ASSERT_TRUE(draw_study(model, design, rng, counts));
    for (int j = 1; j <= 2; ++j) {
      for (int i = 1; i <= 4; ++i) {
        case_sum(j, i) += counts.cases(j, i);
        control_sum(j, i) += counts.controls(j, i);
      }
    }
  }
  for (int j = 1; j <= 2; ++j) {
    for (int i = 1; i <= 4; ++i) {
      const double mu_case = expected.case1(j, i);
      const double mu_control = expected.ctl1(j, i);
      // Standard error of a mean of kDraws binomial counts. With 75 of 300 cases expected in a
      // cell it is sqrt(75 x 0.75 / 4000) = 0.119, so the mean may be off by about 0.53.
      const double se_case =
          std::sqrt(mu_case * (1.0 - mu_case / static_cast<double>(design.ncases)) / kDraws);
      const double se_control = std::sqrt(
          mu_control * (1.0 - mu_control / static_cast<double>(design.ncontrols)) / kDraws);
      EXPECT_NEAR(case_sum(j, i) / kDraws, mu_case, kStandardErrors * se_case)
          << "cell (" << j << ", " << i << ")";
      EXPECT_NEAR(control_sum(j, i) / kDraws, mu_control, kStandardErrors * se_control)
          << "cell (" << j << ", " << i << ")";
    }
  }
}

TEST(DrawStudy, CellsWithoutWeightGetNoSubjects) {
  CellModel model = make_model({2, 0.5, 1.0, 1.0, 1.0, 1.0});
  // Only cell (2, 1) keeps a case weight, so all 50 cases must land there although the weights
  // were not rescaled after the change.
  model.wcase1(1, 1) = 0.0;
  model.wcase1(1, 2) = 0.0;
  model.wcase1(2, 2) = 0.0;
  std::mt19937_64 rng(3);
  GroupedCounts counts;
  ASSERT_TRUE(draw_study(model, {50, 50}, rng, counts));
  EXPECT_EQ(counts.cases(1, 1), 0.0);
  EXPECT_EQ(counts.cases(1, 2), 0.0);
  EXPECT_EQ(counts.cases(2, 1), 50.0);
  EXPECT_EQ(counts.cases(2, 2), 0.0);
}

TEST(DrawStudy, RefusesDesignsAndModelsItCannotDraw) {
  // Each model below is this drawable one with a single field spoiled, so a refusal can be traced
  // to that field.
  const CellModel valid = make_model({4, 0.3, 1.0, 2.0, 2.0, 2.0});
  CellModel unbuilt;
  CellModel fractional_k = valid;
  fractional_k.k = 3.5;
  CellModel too_many_levels = valid;
  too_many_levels.k = kMaxLevels + 1;
  CellModel negative_weight = valid;
  negative_weight.wcase1(2, 3) = -0.1;
  CellModel infinite_weight = valid;
  infinite_weight.wcase1(1, 2) = std::numeric_limits<double>::infinity();
  CellModel nan_share = valid;
  nan_share.pg(2) = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    const CellModel* model;
    StudyDesign design;
  };
  const Case cases[] = {
      {"no case", &valid, {0, 10}},
      {"no control", &valid, {10, 0}},
      {"negative cases", &valid, {-5, 10}},
      {"unbuilt model", &unbuilt, {10, 10}},
      {"k not whole", &fractional_k, {10, 10}},
      {"k beyond the tables", &too_many_levels, {10, 10}},
      {"negative case weight", &negative_weight, {10, 10}},
      {"infinite case weight", &infinite_weight, {10, 10}},
      {"control share not a number", &nan_share, {10, 10}},
  };
  std::mt19937_64 rng(1);
  for (const Case& t : cases) {
    GroupedCounts counts;
    EXPECT_FALSE(draw_study(*t.model, t.design, rng, counts)) << t.what;
  }
}

}  // namespace
}  // namespace gxeplan
