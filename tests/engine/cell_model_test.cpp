// Tests of build_cell_model: its design matrix, its coefficients and its case weights.

#include "engine/cell_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/study_builder.h"

namespace gxeplan {
namespace {

// exp(betae·(k − 1)) goes through pow, log, a product and exp, a few ulps each, and the
// product multiplies the error of the logarithm by k − 1 ≤ 99.
constexpr double kRoundTripTolerance = 1e-13;
// A sum of 2·k weights of magnitude up to 1, each rounded once.
constexpr double kSumTolerance = 1e-14;

// Rows and columns of xcov count from 1. Copying them to nested vectors lets one EXPECT_EQ compare
// and print the whole matrix.
std::vector<std::vector<int>> design_rows(const CellModel& model, int rows) {
  std::vector<std::vector<int>> out;
  for (int m = 1; m <= rows; ++m) {
    out.push_back({model.xcov(m, 1), model.xcov(m, 2), model.xcov(m, 3), model.xcov(m, 4)});
  }
  return out;
}

TEST(CellModel, TwoLevelsGiveUnitExponentsHalvesAndFourDesignRows) {
  // The values are k, probg, c, oretb, orgtb and orintb. At k = 2 there is a single step between
  // the levels, so each coefficient is the plain logarithm and can be compared exactly.
  const CellModel model = make_model({2, 0.3, 1.5, 2.5, 1.7, 3.2});
  EXPECT_EQ(model.betae, std::log(2.5));
  EXPECT_EQ(model.betaint, std::log(3.2));
  EXPECT_EQ(model.betag, std::log(1.7));
  EXPECT_EQ(model.betaint0, 0.0);
  EXPECT_EQ(model.pe(1), 0.5);
  EXPECT_EQ(model.pe(2), 0.5);
  const std::vector<std::vector<int>> expected = {
      {1, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 0, 0}, {1, 1, 1, 1}};
  EXPECT_EQ(design_rows(model, 4), expected);
}

TEST(CellModel, ThreeLevelsGiveSixDesignRowsNonCarriersFirst) {
  const CellModel model = make_model({3, 0.3, 1, 2, 2, 2});
  // The last column is the product of the second and third: carriers at the top level have 1·2 =
  // 2.
  const std::vector<std::vector<int>> expected = {{1, 0, 0, 0}, {1, 0, 1, 0}, {1, 0, 2, 0},
                                                  {1, 1, 0, 0}, {1, 1, 1, 1}, {1, 1, 2, 2}};
  EXPECT_EQ(design_rows(model, 6), expected);
}

TEST(CellModel, PerStepCoefficientsGiveBackTheOddsRatiosOverTheWholeRange) {
  // The k values include both ends, 2 and 100, with odds ratios on either side of 1. For k = 4 and
  // oretb = 1.5, betae is log(1.5)/3, about 0.135, and three steps give 1.5 back.
  const StudyParams studies[] = {{2, 0.3, 1, 2.5, 1, 0.4},
                                 {4, 0.3, 1, 1.5, 2, 2},
                                 {10, 0.1, 3, 1e3, 1, 1e-3},
                                 {37, 0.5, 1, 0.02, 1, 7},
                                 {100, 0.2, 1, 50, 1, 0.9}};
  for (const StudyParams& s : studies) {
    SCOPED_TRACE(s.k);
    const CellModel model = make_model(s);
    // Scaling by the odds ratio makes the bound relative: 1e-10 at 1e3, but 1e-16 at 1e-3.
    EXPECT_NEAR(std::exp(model.betae * (s.k - 1)), s.oretb, kRoundTripTolerance * s.oretb);
    EXPECT_NEAR(std::exp(model.betaint * (s.k - 1)), s.orintb, kRoundTripTolerance * s.orintb);
  }
}

TEST(CellModel, NoInteractionMakesBothModelsWeighTheCasesAlike) {
  const CellModel model = make_model({5, 0.25, 2, 3, 0.5, 1});
  EXPECT_EQ(model.betaint, 0.0);
  for (int j = 1; j <= 2; ++j) {
    // Exact equality holds because a zero betaint adds nothing to the exponent.
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(model.wcase1(j, i), model.wcase0(j, i));
  }
  EXPECT_EQ(model.swcase1, model.swcase0);
  EXPECT_EQ(model.a1, model.a0);
}

TEST(CellModel, UnitOddsRatiosWeighTheCasesLikeTheControls) {
  const CellModel model = make_model({6, 0.35, 1, 1, 1, 1});
  for (int j = 1; j <= 2; ++j) {
    for (int i = 1; i <= 6; ++i) {
      // All coefficients are zero and exp(0) is exactly 1, so the weights equal the products of
      // shares bit for bit. Their sums can round, as 1/6 has no exact double, hence the tolerance
      // below.
      EXPECT_EQ(model.wcase1(j, i), model.pe(i) * model.pg(j));
      EXPECT_EQ(model.wcase0(j, i), model.pe(i) * model.pg(j));
    }
  }
  EXPECT_NEAR(model.swcase1, 1.0, kSumTolerance);
  EXPECT_NEAR(model.swcase0, 1.0, kSumTolerance);
  EXPECT_NEAR(model.a1, 0.0, kSumTolerance);
  EXPECT_NEAR(model.a0, 0.0, kSumTolerance);
}

TEST(CellModel, NonCarriersWeighAlikeInBothModelsAndTheReferenceCellByItsShare) {
  const double k = 7;
  const double probg = 0.15;
  const CellModel model = make_model({k, probg, 1, 4, 2, 3});
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(model.wcase1(1, i), model.wcase0(1, i));
  // Every covariate but the constant is zero here, so the weight is the bare share, (1/7)·0.85 or
  // about 0.121.
  EXPECT_EQ(model.wcase1(1, 1), (1 / k) * (1 - probg));
  // Carriers at the top level have the product 1·6, so the interaction term betaint·6 = log(3)
  // separates the two models.
  EXPECT_NE(model.wcase1(2, 7), model.wcase0(2, 7));
  EXPECT_EQ(model.pg(1), 1 - probg);
  EXPECT_EQ(model.pg(2), probg);
  // With c = 1 there is one control per case, so cases are half of the subjects.
  EXPECT_EQ(model.fcase, 0.5);
}

TEST(CellModel, TablesHoldAHundredLevelsAndALargerKIsCutToThem) {
  const CellModel full = make_model({100, 0.3, 1, 2, 2, 2});
  EXPECT_EQ(full.k, 100.0);
  // Row 200 is the last of 2·100: carriers at level 99, counted from 0.
  EXPECT_EQ(full.xcov(200, 4), 99);
  EXPECT_EQ(full.pe(100), 0.01);

  // After the cut, model.k differs from the k passed in, so loops over the tables must be bounded
  // by model.k.
  const CellModel cut = make_model({250, 0.3, 1, 2, 2, 2});
  EXPECT_EQ(cut.k, static_cast<double>(kMaxLevels));
}

}  // namespace
}  // namespace gxeplan
