// Simulated studies of the designs beyond the calculator's: the draws follow the design
// (counts per cell, genotypes and exposure values of individual subjects), and the power
// and the estimate's variance over many studies agree with the engine's normal
// approximation.

#include "sim/design_study.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "engine/design/design_power.h"
#include "engine/test_power.h"
#include "sim/simulate_power.h"
#include "tests/sim/analyses.h"

namespace gxeplan {
namespace {

using G = GenotypeModel;
using E = ExposureKind;

struct Case {
  const char* name;
  DesignInput design;
  std::int32_t ncases;
  std::int32_t ncontrols;
  std::uint64_t seed;
};

DesignInput design(G genotype, double p, E exposure, double k_or_prevalence, double orge, double c,
                   double oretb, double orgtb, double orintb) {
  DesignInput d;
  d.genotype = genotype;
  d.probg = p;
  d.maf = p;
  d.exposure = exposure;
  d.k = k_or_prevalence;
  d.exposure_prev = k_or_prevalence;
  d.orge = orge;
  d.c = c;
  d.oretb = oretb;
  d.orgtb = orgtb;
  d.orintb = orintb;
  return d;
}

std::unique_ptr<DesignModel> model_of(const DesignInput& d) {
  auto model = std::make_unique<DesignModel>();
  EXPECT_EQ(build_design_model(d, *model), DesignStatus::built);
  return model;
}

// Each genotype model and exposure kind, two with an association among controls, at the
// sizes that give each a wald-null power of 0.75 in the engine; every expected count of a cell (or,
// for a normal exposure, of a genotype) is at least 10. Smaller studies show the estimate's
// finite-sample bias: the additive normal design with ROR 1.4 per SD reaches 0.75 at 225
// cases, where 20,000 studies rejected 1.1 points more often than the approximation says
// (3.8 of their standard errors); at 498 cases with ROR 1.25 the excess is 0.5 points,
// half a standard error of the 2000 studies here.
const Case kCases[] = {
    {"dominant by 3 quantiles", design(G::dominant, 0.25, E::quantiles, 3, 1, 1, 1.5, 1.3, 2), 720,
     720, 21},
    {"recessive by 4 quantiles", design(G::recessive, 0.4, E::quantiles, 4, 1, 1, 1.5, 1.3, 2.5),
     815, 815, 22},
    {"additive, binary", design(G::additive, 0.3, E::binary, 0.3, 1, 1, 1.5, 1.3, 1.8), 415, 415,
     23},
    {"carrier, binary, OR_GE 2", design(G::carrier, 0.3, E::binary, 0.4, 2, 1.5, 1.5, 1.3, 2), 452,
     678, 24},
    {"dominant, normal", design(G::dominant, 0.3, E::normal, 0, 1, 1, 1.5, 1.3, 1.5), 382, 382, 25},
    {"recessive, normal", design(G::recessive, 0.45, E::normal, 0, 1, 1, 1.5, 1.3, 1.6), 407, 407,
     26},
    {"additive, normal, OR_GE 0.6", design(G::additive, 0.3, E::normal, 0, 0.6, 2, 1.5, 1.3, 1.25),
     498, 996, 27},
    {"carrier, normal", design(G::carrier, 0.4, E::normal, 0, 1, 1, 0.7, 1.3, 1.6), 272, 272, 28},
};

constexpr std::int32_t kStudies = 2000;
// The simulated power is binomial over kStudies: four standard errors.
constexpr double kPowerStandardErrors = 4.0;
// The empirical variance of kStudies estimates has a relative standard error near
// sqrt(2/kStudies) = 3 percent; 10 percent leaves room for that and for the small excess
// of the estimate's variance at finite sizes.
constexpr double kVarianceTolerance = 0.10;

TEST(DesignSimulation, PowerAndVarianceAgreeWithTheNormalApproximation) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto model = model_of(c.design);
    auto counts = std::make_unique<DesignCounts>();
    PowerValues values;
    ASSERT_TRUE(evaluate_design_power(*model, kZalpha, c.ncases + c.ncontrols, *counts, values));
    EXPECT_FALSE(design_sparse_check(*model, *counts));
    std::mt19937_64 rng(c.seed);
    // The Wald test, whose power and estimates the alternative's variance describes.
    const SimulationSummary s =
        simulate_power(*model, StudyDesign{c.ncases, c.ncontrols}, kStudies, rng,
                       analysis_of(TestKind::wald, Tail::upper, kZalpha));
    ASSERT_EQ(s.status, SimulationStatus::completed);
    EXPECT_EQ(s.studies, kStudies);
    EXPECT_GE(s.estimated, kStudies - 2);
    const double sd = std::sqrt(values.varint1);
    const double power = tail_power(Tail::upper, kZalpha * sd, model->betaint, sd);
    const double se = std::sqrt(power * (1.0 - power) / kStudies);
    EXPECT_NEAR(s.power, power, kPowerStandardErrors * se);
    EXPECT_NEAR(s.var_estimate / values.varint1, 1.0, kVarianceTolerance);
  }
}

TEST(DesignSimulation, CellCountsAddUpAndFollowTheirShares) {
  const auto model = model_of(design(G::additive, 0.3, E::binary, 0.4, 1.8, 1, 1.5, 1.3, 2));
  std::mt19937_64 rng(3);
  StudyRecords study;
  const std::int32_t ncases = 3000;
  const std::int32_t ncontrols = 5000;
  std::vector<double> mean_cases(static_cast<std::size_t>(model->cells));
  std::vector<double> mean_controls(static_cast<std::size_t>(model->cells));
  constexpr int kDraws = 400;
  for (int n = 0; n < kDraws; ++n) {
    ASSERT_TRUE(draw_design_study(*model, {ncases, ncontrols}, rng, study));
    ASSERT_TRUE(study.grouped);
    double cases = 0.0, controls = 0.0;
    for (std::size_t m = 0; m < study.cases.size(); ++m) {
      cases += study.cases[m];
      controls += study.controls[m];
      mean_cases[m] += study.cases[m] / kDraws;
      mean_controls[m] += study.controls[m] / kDraws;
    }
    EXPECT_EQ(cases, ncases);
    EXPECT_EQ(controls, ncontrols);
  }
  for (int m = 0; m < model->cells; ++m) {
    const double expected_cases = model->cell[m].wcase1 * std::exp(model->a1) * ncases;
    const double expected_controls = model->cell[m].share * ncontrols;
    // Each mean is over kDraws binomials: within five of their standard errors.
    EXPECT_NEAR(mean_cases[m], expected_cases, 5.0 * std::sqrt(expected_cases / kDraws));
    EXPECT_NEAR(mean_controls[m], expected_controls, 5.0 * std::sqrt(expected_controls / kDraws));
  }
}

TEST(DesignSimulation, ANormalExposureIsDrawnSubjectBySubjectAroundEachGenotypesMean) {
  const auto model = model_of(design(G::additive, 0.3, E::normal, 0, 1.5, 1, 1.6, 1.3, 1.5));
  std::mt19937_64 rng(4);
  StudyRecords study;
  ASSERT_TRUE(draw_design_study(*model, {40000, 40000}, rng, study));
  EXPECT_FALSE(study.grouped);
  ASSERT_EQ(study.x.size(), 80000u);
  for (int g = 0; g < 3; ++g) {
    const double x = model->coding[g];
    for (int is_case = 0; is_case <= 1; ++is_case) {
      double n = 0.0, sum = 0.0, squares = 0.0;
      for (std::size_t i = 0; i < study.x.size(); ++i) {
        if (study.x[i] != x || study.cases[i] != is_case) continue;
        n += 1.0;
        sum += study.z[i];
        squares += study.z[i] * study.z[i];
      }
      const double mean = sum / n;
      const double variance = squares / n - mean * mean;
      const double expected =
          model->theta * x + (is_case ? model->betae + model->betaint * x : 0.0);
      SCOPED_TRACE(testing::Message() << "genotype " << g << (is_case ? " cases" : " controls"));
      EXPECT_NEAR(mean, expected, 5.0 / std::sqrt(n));
      EXPECT_NEAR(variance, 1.0, 5.0 * std::sqrt(2.0 / n));
      if (!is_case) {
        const double share = model->frequency[g];
        EXPECT_NEAR(n / 40000.0, share, 5.0 * std::sqrt(share / 40000.0));
      }
    }
  }
}

}  // namespace
}  // namespace gxeplan
