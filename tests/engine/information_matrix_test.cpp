// Tests of information_matrix: the balanced study in closed form, the exact symmetries
// that the covariates imply, and the scaling with the sample size.

#include "engine/information_matrix.h"

#include <gtest/gtest.h>

#include "engine/expected_counts.h"
#include "tests/support/study_builder.h"

namespace gxeplan {
namespace {

// The information under the alternative model (info1) and under the null model (info0), taken at
// one sample size.
struct BothMatrices {
  InfoMatrix info1;
  InfoMatrix info0;
};

// Totals, intercept and interaction coefficient must come from the same model: tot1, alpha1 and
// betaint, or tot0, alpha0 and betaint0. Mixing them would weight the cells by the wrong fitted
// probabilities.
BothMatrices matrices_at(const CellModel& model, double ntot) {
  ExpectedCounts counts{};
  expected_counts(model, ntot, counts);
  return {information_matrix(model, counts.tot1, counts.alpha1, model.betaint),
          information_matrix(model, counts.tot0, counts.alpha0, model.betaint0)};
}

void expect_same_matrix(const InfoMatrix& a, const InfoMatrix& b) {
  for (int r = 1; r <= 4; ++r) {
    for (int s = 1; s <= 4; ++s) EXPECT_EQ(a(r, s), b(r, s)) << "element " << r << s;
  }
}

TEST(InformationMatrix, BalancedStudyIsTheCellTotalTimesTheCovariateMoments) {
  // Every cell holds n = ntot/4 = 100 subjects with eta = 0, so each term is x·n/4; all
  // these values are exact in binary.
  const CellModel model = make_model(kBalancedStudy);
  // With eta = 0 the weight p(1 - p) is 1/4, so a cell adds 25 wherever its covariate product is
  // 1. Element (1, 1) sums four cells to 100, (1, 2) the two with g = 1 to 50, and (1, 4) the
  // single cell with g·e = 1 to 25.
  const double n = 100;
  // clang-format off
  const double moments[4][4] = {{1, 0.5, 0.5, 0.25},
                                {0.5, 0.5, 0.25, 0.25},
                                {0.5, 0.25, 0.5, 0.25},
                                {0.25, 0.25, 0.25, 0.25}};
  // clang-format on
  const BothMatrices m = matrices_at(model, 4 * n);
  for (int r = 1; r <= 4; ++r) {
    for (int s = 1; s <= 4; ++s) {
      EXPECT_EQ(m.info1(r, s), n * moments[r - 1][s - 1]);
      EXPECT_EQ(m.info0(r, s), n * moments[r - 1][s - 1]);
    }
  }
}

// Rows and columns stand for the intercept, g, e and g·e. Since g is 0 or 1, the paired elements
// sum identical terms, so they are compared without a tolerance.
void expect_covariate_symmetries(const InfoMatrix& a) {
  for (int r = 1; r <= 4; ++r) {
    for (int s = 1; s <= 4; ++s) EXPECT_EQ(a(r, s), a(s, r)) << "element " << r << s;
  }
  EXPECT_EQ(a(2, 2), a(1, 2));  // g·g = g
  EXPECT_EQ(a(2, 3), a(1, 4));  // g·e
  EXPECT_EQ(a(2, 4), a(1, 4));  // g·(g·e) = g·e
  EXPECT_EQ(a(4, 4), a(3, 4));  // (g·e)·(g·e) = e·(g·e)
}

TEST(InformationMatrix, BothModelsAreExactlySymmetricWithTheGenotypeEqualities) {
  const StudyParams studies[] = {{3, 0.2, 0.5, 2, 3, 0.5},
                                 {4, 0.3, 1, 1.5, 2, 2},
                                 {10, 0.05, 4, 20, 0.3, 5},
                                 {100, 0.7, 0.01, 3, 1, 1.2}};
  for (const StudyParams& s : studies) {
    SCOPED_TRACE(s.k);
    const BothMatrices m = matrices_at(make_model(s), 2500);
    expect_covariate_symmetries(m.info1);
    expect_covariate_symmetries(m.info0);
    // With three or more levels e also takes values other than 0 and 1, so e·e differs from e and
    // this equality must not hold.
    EXPECT_NE(m.info1(3, 3), m.info1(1, 3));
  }
}

// When e is also 0 or 1, every product of covariates reduces to 1, g, e or g·e, so the first row
// determines the whole matrix.
TEST(InformationMatrix, TwoLevelsLeaveOnlyTheFourElementsOfTheFirstRow) {
  const BothMatrices m = matrices_at(make_model({2, 0.3, 2, 1.5, 2, 3}), 1000);
  for (const InfoMatrix* a : {&m.info1, &m.info0}) {
    expect_covariate_symmetries(*a);
    EXPECT_EQ((*a)(3, 3), (*a)(1, 3));  // e·e = e when e is 0 or 1
    EXPECT_EQ((*a)(3, 4), (*a)(1, 4));
  }
}

TEST(InformationMatrix, NoInteractionGivesEqualMatrices) {
  // An interaction odds ratio of 1 makes totals, intercepts and interaction coefficients agree, so
  // both calls receive the same input.
  const BothMatrices m = matrices_at(make_model({5, 0.25, 2, 3, 0.5, 1}), 3000);
  expect_same_matrix(m.info1, m.info0);
}

TEST(InformationMatrix, DoublingTheSampleDoublesEveryElementExactly) {
  const CellModel model = make_model({7, 0.15, 1.5, 4, 2, 3});
  const BothMatrices once = matrices_at(model, 1111.1);
  // Elements are linear in the cell totals, while the weights depend on the intercept, which
  // doubling leaves unchanged to the last bit. The factor 2 therefore passes through every sum
  // exactly.
  const BothMatrices twice = matrices_at(model, 2 * 1111.1);
  for (int r = 1; r <= 4; ++r) {
    for (int s = 1; s <= 4; ++s) {
      EXPECT_EQ(twice.info1(r, s), 2 * once.info1(r, s));
      EXPECT_EQ(twice.info0(r, s), 2 * once.info0(r, s));
    }
  }
}

}  // namespace
}  // namespace gxeplan
