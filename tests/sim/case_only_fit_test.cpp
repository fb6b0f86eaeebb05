// The case-only fits of a simulated study: the model of the coding given the level is the
// logistic model of a two-level coding on the exposure (the same likelihood, so the same
// estimate and variance), it recovers an additive coding's slope and the engine's variance
// from expected counts, and the least squares of a measured exposure are lm()'s.

#include "sim/case_only_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/design/case_only.h"
#include "engine/design/design_power.h"
#include "sim/design_study.h"

namespace gxeplan {
namespace {

using G = GenotypeModel;
using E = ExposureKind;

DesignInput design(G genotype, E exposure, double orintb) {
  DesignInput d;
  d.genotype = genotype;
  d.probg = 0.3;
  d.maf = 0.3;
  d.exposure = exposure;
  d.k = 5;
  d.exposure_prev = 0.4;
  d.c = 1;
  d.oretb = 1.5;
  d.orgtb = 1.4;
  d.orintb = orintb;
  return d;
}

std::unique_ptr<DesignModel> model_of(const DesignInput& d) {
  auto model = std::make_unique<DesignModel>();
  EXPECT_EQ(build_design_model(d, *model), DesignStatus::built);
  return model;
}

// Both fits stop within 1e-10 of the maximum; they start at the same point and take
// Newton steps of one likelihood in two parametrisations.
constexpr double kSameFit = 1e-9;

TEST(CaseOnlyFit, TwoCodingsGiveTheLogisticModelsEstimateAndVariance) {
  for (E exposure : {E::quantiles, E::binary}) {
    const auto model = model_of(design(G::dominant, exposure, 1.7));
    std::mt19937_64 rng(11);
    StudyRecords study;
    for (int n = 0; n < 20; ++n) {
      ASSERT_TRUE(draw_design_study(*model, {300, 300}, rng, study));
      const FitSummary logistic = fit_logistic(study.view(), FitModel::case_only);
      const CaseOnlyFit levels = fit_coding_given_level(study.view());
      ASSERT_EQ(logistic.status, FitStatus::converged);
      ASSERT_EQ(levels.status, FitStatus::converged);
      EXPECT_NEAR(levels.slope, logistic.betae, kSameFit);
      EXPECT_NEAR(levels.variance / logistic.last_variance, 1.0, kSameFit);
      const CaseOnlyFit chosen = fit_case_only(study.view());
      EXPECT_EQ(chosen.slope, logistic.betae);
    }
  }
}

// Expected counts follow the model exactly: the fit gives back betaint and the engine's
// variance of it.
TEST(CaseOnlyFit, ThreeCodingsGiveBackTheSlopeAndTheEnginesVarianceFromExpectedCounts) {
  for (E exposure : {E::quantiles, E::binary}) {
    const auto model = model_of(design(G::additive, exposure, 1.7));
    auto counts = std::make_unique<DesignCounts>();
    design_counts(*model, 3000.0, *counts);
    std::vector<double> x, z, cases, controls;
    for (int m = 0; m < model->cells; ++m) {
      x.push_back(model->cell[m].x);
      z.push_back(model->cell[m].z);
      cases.push_back(counts->case1[m]);
      controls.push_back(counts->ctl[m]);
    }
    const FitRecords records{x.size(), x.data(), z.data(), cases.data(), controls.data(), true};
    const CaseOnlyFit fit = fit_case_only(records);
    ASSERT_EQ(fit.status, FitStatus::converged);
    EXPECT_NEAR(fit.slope, model->betaint, 1e-9);
    EXPECT_NEAR(fit.variance / case_only_variance(*model, counts->case1), 1.0, 1e-9);
  }
}

TEST(CaseOnlyFit, AMeasuredExposureTakesLeastSquaresAndFailsWithoutASlope) {
  // Cases at x = 0: z = 0, 2; at x = 1: z = 1, 3, 5. The slope is 3 - 1 = 2, the residuals
  // -1, 1, -2, 0, 2 give 10 over n - 2 = 3, and Sxx = 6/5.
  const std::vector<double> x = {0, 0, 1, 1, 1, 0};
  const std::vector<double> z = {0, 2, 1, 3, 5, 7};
  const std::vector<double> cases = {1, 1, 1, 1, 1, 0};
  const std::vector<double> controls = {0, 0, 0, 0, 0, 1};
  FitRecords records{x.size(), x.data(), z.data(), cases.data(), controls.data(), false, true};
  const CaseOnlyFit fit = fit_case_only(records);
  ASSERT_EQ(fit.status, FitStatus::converged);
  EXPECT_NEAR(fit.slope, 2.0, 1e-15);
  EXPECT_NEAR(fit.variance, 10.0 / 3.0 / 1.2, 1e-14);
  const std::vector<double> one_coding = {1, 1, 1, 1, 1, 1};
  records.x = one_coding.data();
  EXPECT_EQ(fit_case_only(records).status, FitStatus::separated);
  const std::vector<double> two_cases = {1, 0, 1, 0, 0, 0};
  records.x = x.data();
  records.cases = two_cases.data();
  EXPECT_EQ(fit_case_only(records).status, FitStatus::separated);
}

}  // namespace
}  // namespace gxeplan
