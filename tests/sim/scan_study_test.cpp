// A scan's analyses of one study: on a table of two genotypes by a binary exposure their
// closed forms (the marginal statistic is the genotype-by-disease log odds ratio over its
// Woolf standard error, the correlation one the pooled genotype-by-exposure one's, the
// case-control interaction the cases' less the controls' and the case-only estimate the
// cases', which the empirical-Bayes estimate combines); on the expected counts of designs
// of every exposure kind, the engine's statistics; and the procedure with one SNP and a
// screening every study passes is the test itself, study for study.

#include "sim/scan_study.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/design/design_power.h"
#include "engine/design/screening.h"

namespace gxeplan {
namespace {

// Cells (x, z) = (0, 0), (0, 1), (1, 0), (1, 1).
struct Table {
  double x[4] = {0, 0, 1, 1};
  double z[4] = {0, 1, 0, 1};
  double cases[4];
  double controls[4];
  FitRecords records() const { return {4, x, z, cases, controls, true, false}; }
};

double log_odds_ratio(double a00, double a01, double a10, double a11) {
  return std::log(a11 * a00 / (a10 * a01));
}

double woolf(double a00, double a01, double a10, double a11) {
  return 1.0 / a00 + 1.0 / a01 + 1.0 / a10 + 1.0 / a11;
}

// The fits converge to 1e-10 of their coefficients; the closed forms are exact.
constexpr double kFitTolerance = 1e-8;

TEST(ScanStudy, TheStatisticsOfATwoByTwoByTwoTableAreItsLogOddsRatios) {
  const Table t{.cases = {120, 80, 60, 90}, .controls = {200, 100, 70, 40}};
  const double* a = t.cases;
  const double* b = t.controls;
  // Genotype by disease.
  const double ca1 = a[2] + a[3], ca0 = a[0] + a[1], co1 = b[2] + b[3], co0 = b[0] + b[1];
  EXPECT_NEAR(marginal_statistic(t.records()),
              std::log(ca1 * co0 / (ca0 * co1)) / std::sqrt(1 / ca1 + 1 / ca0 + 1 / co1 + 1 / co0),
              kFitTolerance);
  // Genotype by exposure, pooled.
  const double n[4] = {a[0] + b[0], a[1] + b[1], a[2] + b[2], a[3] + b[3]};
  EXPECT_NEAR(correlation_statistic(t.records()),
              log_odds_ratio(n[0], n[1], n[2], n[3]) / std::sqrt(woolf(n[0], n[1], n[2], n[3])),
              kFitTolerance);
  // Mukherjee and Chatterjee's estimate over its delta-method standard error.
  const double bco = log_odds_ratio(a[0], a[1], a[2], a[3]);
  const double vco = woolf(a[0], a[1], a[2], a[3]);
  const double bcc = bco - log_odds_ratio(b[0], b[1], b[2], b[3]);
  const double vcc = vco + woolf(b[0], b[1], b[2], b[3]);
  const double d = bcc - bco;
  const double k = vcc / (d * d + vcc);
  const double a_ = 1.0 - k + 2.0 * d * d * k * k / vcc;
  const AnalysisOutcome eb = eb_analysis(t.records(), Tail::both, 1.96);
  ASSERT_TRUE(eb.analysed);
  EXPECT_NEAR(eb.estimate, bcc - k * d, kFitTolerance);
  EXPECT_NEAR(eb.statistic, (bcc - k * d) / std::sqrt(a_ * a_ * vcc + (1.0 - a_ * a_) * vco),
              kFitTolerance);
}

DesignInput design(ExposureKind exposure) {
  DesignInput d;
  d.genotype = GenotypeModel::additive;
  d.maf = 0.3;
  d.exposure = exposure;
  d.k = 3;
  d.exposure_prev = 0.3;
  d.c = 1.5;
  d.oretb = 1.6;
  d.orgtb = 1.3;
  d.orintb = 1.8;
  return d;
}

TEST(ScanStudy, OnExpectedCountsTheScreeningStatisticsAreTheEnginesMeans) {
  for (const ExposureKind exposure :
       {ExposureKind::quantiles, ExposureKind::binary, ExposureKind::normal}) {
    auto model = std::make_unique<DesignModel>();
    ASSERT_EQ(build_design_model(design(exposure), *model), DesignStatus::built);
    const double ntot = 3000.0;
    auto counts = std::make_unique<DesignCounts>();
    design_counts(*model, ntot, *counts);
    std::vector<double> x, z, cases, controls;
    for (int m = 0; m < model->cells; ++m) {
      x.push_back(model->cell[m].x);
      z.push_back(model->cell[m].z);
      cases.push_back(counts->case1[m]);
      controls.push_back(counts->ctl[m]);
    }
    const FitRecords records{x.size(),        x.data(), z.data(),         cases.data(),
                             controls.data(), true,     model->continuous};
    StatisticInfluence marginal;
    StatisticInfluence correlation;
    ASSERT_TRUE(marginal_influence(*model, marginal));
    ASSERT_TRUE(correlation_influence(*model, correlation));
    EXPECT_NEAR(marginal_statistic(records), std::sqrt(ntot) * marginal.mean, kFitTolerance)
        << static_cast<int>(exposure);
    double statistic = correlation_statistic(records);
    // Least squares divides the residual sum of squares by n - 2, the engine by n.
    if (model->continuous) statistic *= std::sqrt(ntot / (ntot - 2.0));
    EXPECT_NEAR(statistic, std::sqrt(ntot) * correlation.mean, kFitTolerance)
        << static_cast<int>(exposure);
    // The analyst's estimate of the chisq screening's null correlation is the engine's.
    EXPECT_NEAR(screening_correlation(records), screening_null_correlation(*model), 1e-13)
        << static_cast<int>(exposure);
  }
}

// Step 2 rejects every SNP that passes, so that the procedure's rate is the screening's.
AnalysisOutcome always_rejects(const FitRecords&, Tail, double) {
  return {.analysed = true, .rejected = true, .statistic = 40.0};
}

// SNPs without any effect, with a normal exposure that raises the risk threefold per
// standard deviation: their two statistics correlate by the study's correlation of disease
// and exposure, some 0.45, and the chisq screening's quadratic form at each study's
// estimate of it passes them at alpha1 (5.09 % of these studies at alpha1 = 5 %, where the
// plain sum of squares passed 6.00 %). 20 000 studies: within 4 standard errors, 0.0062.
TEST(ScanStudy, TheChisqScreeningPassesSnpsWithoutEffectAtItsLevel) {
  {
    const ExposureKind exposure = ExposureKind::normal;
    DesignInput d = design(exposure);
    d.oretb = 3.0;
    d.orgtb = 1.0;
    d.orintb = 1.0;
    auto model = std::make_unique<DesignModel>();
    ASSERT_EQ(build_design_model(d, *model), DesignStatus::built);
    ScanAnalysis scan;
    scan.screen = Screen::chisq;
    scan.alpha_screen = 0.05;
    scan.snps = 1.0;
    scan.test = always_rejects;
    std::mt19937_64 rng(2024);
    const int studies = 20000;
    const SimulationSummary s =
        simulate_scan(*model, StudyDesign{.ncases = 400, .ncontrols = 600}, studies, rng, scan);
    ASSERT_EQ(s.status, SimulationStatus::completed);
    EXPECT_EQ(s.failed, 0);
    const double se = std::sqrt(0.05 * 0.95 / studies);
    EXPECT_NEAR(s.power, 0.05, 4.0 * se) << static_cast<int>(exposure);
  }
}

TEST(ScanStudy, OneSnpThatEveryStudyPassesIsTheTestAlone) {
  auto model = std::make_unique<DesignModel>();
  ASSERT_EQ(build_design_model(design(ExposureKind::binary), *model), DesignStatus::built);
  const StudyDesign sizes{.ncases = 300, .ncontrols = 450};
  ScanAnalysis scan;
  scan.screen = Screen::marginal;
  scan.alpha_screen = 1.0 - 1e-12;  // every study's p-value is below it
  scan.snps = 1.0;
  scan.alpha = 0.05;
  scan.tail = Tail::both;
  scan.test = wald_analysis;
  StudyAnalysis alone;
  alone.analyse = wald_analysis;
  alone.estimates = true;
  alone.tail = Tail::both;
  alone.zalpha = 1.959963984540054;
  std::mt19937_64 a(7);
  std::mt19937_64 b(7);
  const SimulationSummary procedure = simulate_scan(*model, sizes, 2000, a, scan);
  const SimulationSummary test = simulate_power(*model, sizes, 2000, b, alone);
  ASSERT_EQ(procedure.status, SimulationStatus::completed);
  EXPECT_EQ(procedure.rejections, test.rejections);
  EXPECT_GT(procedure.rejections, 100);
  // The generators end in the same place: one SNP draws no binomial.
  EXPECT_EQ(a(), b());
}

}  // namespace
}  // namespace gxeplan
