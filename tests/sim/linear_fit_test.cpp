// Least squares by Givens rotations and the analyses of a quantitative trait's study: the
// fit of a small data set against its closed form (the coefficients of a response that the
// covariates give exactly, and the residual sum of one that they do not), the factorisation
// of the covariates in another order against a fit of those covariates alone, and each
// test's statistic against its textbook formula from the same sums: t, F = t², the score
// statistic's n·F/(nu + F), the joint F.

#include "sim/linear_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/design/linear_model.h"
#include "sim/linear_analysis.h"
#include "sim/linear_study.h"

namespace gxeplan {
namespace {

// Sums of squares of some tens of subjects, of size 1 to 100: a few ulps of them.
constexpr double kTolerance = 1e-12;

struct Subject {
  double x;
  double z;
  double y;
};

// A fixed study: codings 0..2 and exposures 0..3, the trait a fixed function of them plus a
// fixed wobble, so that every coefficient is identified and the residuals are not 0.
std::vector<Subject> study() {
  std::vector<Subject> s;
  for (int i = 0; i < 36; ++i) {
    const double x = i % 3;
    const double z = (i / 3) % 4;
    const double wobble = ((i * 7) % 11 - 5) / 10.0;
    s.push_back({x, z, 1.0 + 0.5 * x - 0.25 * z + 0.75 * x * z + wobble});
  }
  return s;
}

GivensLeastSquares fitted(const std::vector<Subject>& subjects) {
  GivensLeastSquares fit(kMaxFitColumns);
  for (const Subject& s : subjects) {
    const double v[kMaxFitColumns] = {1.0, s.x, s.z, s.x * s.z};
    fit.add(v, s.y);
  }
  return fit;
}

// The residual sum of squares of y on the covariates given by columns (each a function of a
// subject), from a fit of those alone.
template <typename... Columns>
double residual_sum(const std::vector<Subject>& subjects, Columns... columns) {
  GivensLeastSquares fit(static_cast<int>(sizeof...(columns)));
  for (const Subject& s : subjects) {
    const double v[] = {columns(s)...};
    fit.add(v, s.y);
  }
  return fit.residual_sum();
}

TEST(LinearFit, CoefficientsOfAnExactResponseAreItsOwn) {
  std::vector<Subject> subjects = study();
  for (Subject& s : subjects) s.y = 1.0 + 0.5 * s.x - 0.25 * s.z + 0.75 * s.x * s.z;
  const GivensLeastSquares fit = fitted(subjects);
  double beta[kMaxFitColumns];
  ASSERT_TRUE(fit.coefficients(beta));
  const double expected[kMaxFitColumns] = {1.0, 0.5, -0.25, 0.75};
  for (int j = 0; j < kMaxFitColumns; ++j) EXPECT_NEAR(beta[j], expected[j], kTolerance) << j;
  EXPECT_NEAR(fit.residual_sum(), 0.0, kTolerance);
  EXPECT_EQ(fit.rows(), 36);
}

TEST(LinearFit, ResidualSumIsThatOfTheFittedCoefficients) {
  const std::vector<Subject> subjects = study();
  const GivensLeastSquares fit = fitted(subjects);
  double beta[kMaxFitColumns];
  ASSERT_TRUE(fit.coefficients(beta));
  double direct = 0.0;
  for (const Subject& s : subjects) {
    const double e = s.y - (beta[0] + beta[1] * s.x + beta[2] * s.z + beta[3] * s.x * s.z);
    direct += e * e;
  }
  EXPECT_NEAR(fit.residual_sum(), direct, kTolerance * direct);
  EXPECT_GT(direct, 1.0);
}

// The models without the last covariates: the full model's residual sum and the squares
// of their entries of Qᵀy, in either order of the covariates.
TEST(LinearFit, ModelsWithoutTheLastCovariatesAreTheFullOnesAndTheirEntries) {
  const std::vector<Subject> subjects = study();
  const GivensLeastSquares fit = fitted(subjects);
  const auto one = [](const Subject&) { return 1.0; };
  const auto x = [](const Subject& s) { return s.x; };
  const auto z = [](const Subject& s) { return s.z; };
  const double without_interaction = residual_sum(subjects, one, x, z);
  EXPECT_NEAR(fit.residual_sum() + fit.qty(3) * fit.qty(3), without_interaction,
              kTolerance * without_interaction);
  constexpr int kOrder[kMaxFitColumns] = {0, 2, 1, 3};
  const GivensLeastSquares joint = fit.permuted(kOrder);
  EXPECT_NEAR(joint.residual_sum(), fit.residual_sum(), kTolerance * fit.residual_sum());
  const double exposure_only = residual_sum(subjects, one, z);
  EXPECT_NEAR(joint.residual_sum() + joint.qty(2) * joint.qty(2) + joint.qty(3) * joint.qty(3),
              exposure_only, kTolerance * exposure_only);
  // The coefficients come back in the new order.
  double beta[kMaxFitColumns];
  double reordered[kMaxFitColumns];
  ASSERT_TRUE(fit.coefficients(beta));
  ASSERT_TRUE(joint.coefficients(reordered));
  for (int j = 0; j < kMaxFitColumns; ++j) {
    EXPECT_NEAR(reordered[j], beta[kOrder[j]], kTolerance) << j;
  }
}

TEST(LinearFit, EachTestsStatisticIsItsTextbookFormula) {
  const std::vector<Subject> subjects = study();
  const GivensLeastSquares fit = fitted(subjects);
  const auto one = [](const Subject&) { return 1.0; };
  const auto x = [](const Subject& s) { return s.x; };
  const auto z = [](const Subject& s) { return s.z; };
  const double n = 36.0;
  const double nu = n - 4.0;
  const double rss = fit.residual_sum();
  const double rss0 = residual_sum(subjects, one, x, z);
  const double rss_e = residual_sum(subjects, one, z);
  const double f = (rss0 - rss) / (rss / nu);
  const LinearCriticals critical{.t = 2.0, .z = 1.96, .f = 3.0};
  const AnalysisOutcome t = linear_t_analysis(fit, Tail::both, critical);
  const AnalysisOutcome lrt = linear_f_analysis(fit, Tail::both, critical);
  const AnalysisOutcome score = linear_score_analysis(fit, Tail::both, critical);
  const AnalysisOutcome joint = linear_joint_analysis(fit, Tail::both, critical);
  ASSERT_TRUE(t.analysed && lrt.analysed && score.analysed && joint.analysed);
  EXPECT_NEAR(t.statistic * t.statistic, f, kTolerance * f);
  EXPECT_NEAR(lrt.statistic, t.statistic, kTolerance * std::fabs(t.statistic));
  EXPECT_NEAR(score.statistic * score.statistic, n * f / (nu + f), kTolerance * f);
  EXPECT_EQ(score.statistic > 0.0, t.statistic > 0.0);
  const double joint_f = (rss_e - rss) / 2.0 / (rss / nu);
  EXPECT_NEAR(joint.statistic, joint_f, kTolerance * joint_f);
  EXPECT_EQ(joint.rejected, joint_f > 3.0);
  EXPECT_EQ(t.rejected, std::fabs(t.statistic) > 2.0);
}

// A sample that never varies the exposure leaves its slope and the interaction unidentified:
// every analysis fails rather than give a number.
TEST(LinearFit, AnUnidentifiedCoefficientFailsTheAnalyses) {
  std::vector<Subject> subjects = study();
  for (Subject& s : subjects) s.z = 1.0;
  const GivensLeastSquares fit = fitted(subjects);
  const LinearCriticals critical{.t = 2.0, .z = 1.96, .f = 3.0};
  EXPECT_FALSE(linear_t_analysis(fit, Tail::both, critical).analysed);
  EXPECT_FALSE(linear_f_analysis(fit, Tail::both, critical).analysed);
  EXPECT_FALSE(linear_score_analysis(fit, Tail::both, critical).analysed);
  EXPECT_FALSE(linear_joint_analysis(fit, Tail::both, critical).analysed);
}

// A study of n subjects holds n rows, the same ones for the same generator state.
TEST(LinearStudy, DrawsItsSubjectsAndTheSameForTheSameStream) {
  DesignInput d;
  d.outcome = Outcome::quantitative;
  d.genotype = GenotypeModel::additive;
  d.maf = 0.3;
  d.exposure = ExposureKind::normal;
  d.beta_ge = 0.2;
  LinearModel model;
  ASSERT_EQ(build_linear_model(d, model), DesignStatus::built);
  std::mt19937_64 a(7);
  std::mt19937_64 b(7);
  GivensLeastSquares first(kMaxFitColumns);
  GivensLeastSquares second(kMaxFitColumns);
  ASSERT_TRUE(draw_linear_study(model, 250, a, first));
  ASSERT_TRUE(draw_linear_study(model, 250, b, second));
  EXPECT_EQ(first.rows(), 250);
  EXPECT_EQ(first.residual_sum(), second.residual_sum());
  EXPECT_EQ(first.qty(3), second.qty(3));
  GivensLeastSquares none(kMaxFitColumns);
  EXPECT_FALSE(draw_linear_study(model, 0, a, none));
}

}  // namespace
}  // namespace gxeplan
