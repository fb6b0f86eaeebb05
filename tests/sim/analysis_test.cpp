// The analyses of a simulated study, each checked on expected counts, where the fits must
// give back what the engine computes by its own route: the Wald statistic is betaint over
// the alternative's standard error, the likelihood-ratio statistics are the engine's
// expected deviances, the case-only slope is betaint with the engine's case-only variance,
// and the score test's information is the inverse's (4,4) element; and on counts moved
// cell by cell the analyses' statistics move as the engine's derivatives say.

#include "sim/analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/design/case_only.h"
#include "engine/design/design_power.h"
#include "engine/design/fixed_alternative.h"
#include "engine/design/likelihood_ratio.h"
#include "tests/sim/analyses.h"

namespace gxeplan {
namespace {

struct Expected {
  std::unique_ptr<DesignModel> model = std::make_unique<DesignModel>();
  std::unique_ptr<DesignCounts> counts = std::make_unique<DesignCounts>();
  PowerValues values;
  std::vector<double> x, z, cases, controls;
  FitRecords records() const {
    return {x.size(), x.data(), z.data(), cases.data(), controls.data(), true, model->continuous};
  }
};

// The alternative's expected counts of the design at ntot, as a grouped table; a normal
// exposure's lattice as records of measured values, weighted by their counts.
Expected expected(const DesignInput& design, double ntot) {
  Expected e;
  EXPECT_EQ(build_design_model(design, *e.model), DesignStatus::built);
  EXPECT_TRUE(evaluate_design_power(*e.model, kZalpha, ntot, *e.counts, e.values));
  for (int m = 0; m < e.model->cells; ++m) {
    e.x.push_back(e.model->cell[m].x);
    e.z.push_back(e.model->cell[m].z);
    e.cases.push_back(e.counts->case1[m]);
    e.controls.push_back(e.counts->ctl[m]);
  }
  return e;
}

DesignInput design(GenotypeModel genotype, ExposureKind exposure, double orintb) {
  DesignInput d;
  d.genotype = genotype;
  d.probg = 0.3;
  d.maf = 0.3;
  d.exposure = exposure;
  d.k = 4;
  d.exposure_prev = 0.3;
  d.c = 1.5;
  d.oretb = 1.6;
  d.orgtb = 1.3;
  d.orintb = orintb;
  return d;
}

// The fits stop within 1e-10 of the maximum of counts formed with rounding: the
// statistics agree with the engine's to far better than this.
constexpr double kAgreement = 1e-7;

TEST(Analysis, OnExpectedCountsTheStatisticsAreTheEnginesOwn) {
  for (GenotypeModel genotype :
       {GenotypeModel::carrier, GenotypeModel::dominant, GenotypeModel::additive}) {
    for (ExposureKind exposure :
         {ExposureKind::quantiles, ExposureKind::binary, ExposureKind::normal}) {
      SCOPED_TRACE(testing::Message()
                   << static_cast<int>(genotype) << " " << static_cast<int>(exposure));
      const double ntot = 2000.0;
      const Expected e = expected(design(genotype, exposure, 1.8), ntot);
      const FitRecords records = e.records();
      const double beta = e.model->betaint;

      const AnalysisOutcome wald = analyse_study(records, TestKind::wald, Tail::upper, kZalpha);
      ASSERT_TRUE(wald.analysed);
      EXPECT_NEAR(wald.estimate, beta, kAgreement);
      EXPECT_NEAR(wald.statistic, beta / std::sqrt(e.values.varint1), kAgreement);

      const AnalysisOutcome lrt = analyse_study(records, TestKind::lrt, Tail::upper, kZalpha);
      ASSERT_TRUE(lrt.analysed);
      const RatioStatistic ratio = likelihood_ratio(*e.model);
      ASSERT_TRUE(ratio.fitted);
      EXPECT_NEAR(lrt.statistic * lrt.statistic / (ratio.per_subject * ntot), 1.0, kAgreement);

      const AnalysisOutcome joint = analyse_study(records, TestKind::joint, Tail::both, kZalpha);
      ASSERT_TRUE(joint.analysed);
      const RatioStatistic joint_ratio = likelihood_ratio(*e.model, RatioModel::exposure_only);
      ASSERT_TRUE(joint_ratio.fitted);
      EXPECT_NEAR(joint.statistic / (joint_ratio.per_subject * ntot), 1.0, kAgreement);
      EXPECT_TRUE(joint.rejected);

      const AnalysisOutcome co = analyse_study(records, TestKind::case_only, Tail::upper, kZalpha);
      ASSERT_TRUE(co.analysed);
      EXPECT_NEAR(co.estimate, beta, kAgreement);
      double variance = case_only_variance(*e.model, e.counts->case1);
      // Least squares divides the residual sum of squares by n - 2, the engine by n.
      if (e.model->continuous) {
        double n = 0.0;
        for (double c : e.cases) n += c;
        variance *= n / (n - 2.0);
      }
      EXPECT_NEAR(co.statistic, beta / std::sqrt(variance), kAgreement);
    }
  }
}

// The engine's derivatives of each statistic in the cases and the controls of each cell
// (engine/design/fixed_alternative.h), formed analytically, against central differences
// of the analyses themselves on expected counts: the statistic at N·(y, c) is sqrt(N)·t(y,
// c), so [T(Y + d) - T(Y - d)]/(2·d)·sqrt(N) is dt/dy. Only the derivatives less their
// mean over the cases (the controls) enter the spread, and the case-only statistic's
// extension off the shares differs from the analysis' by such a constant: both are
// compared centred. A relative step of 1e-5 leaves a truncation error near 1e-10 and a
// rounding error near 1e-9 of the largest derivative, at cells holding at least 1e-4 of
// the cases or the controls (a normal exposure's lattice reaches far into empty tails). A
// total of 1e8 makes the least squares' divisor n - 2 as good as the engine's n.
constexpr double kDifferenceStep = 1e-5;
constexpr double kDifferenceTolerance = 1e-6;
constexpr double kSmallestShare = 1e-4;

struct Differenced {
  TestKind test;
  bool (*influence)(const DesignModel& model, StatisticInfluence& out);
  double (*statistic)(const AnalysisOutcome& outcome);
};

double standardised(const AnalysisOutcome& o) { return o.statistic; }
double deviance_root(const AnalysisOutcome& o) { return std::sqrt(o.statistic); }

void expect_centred_near(const std::vector<double>& shares, const std::vector<double>& engine,
                         const std::vector<double>& differenced, double scale) {
  double total = 0.0, mean_engine = 0.0, mean_differenced = 0.0;
  for (std::size_t m = 0; m < shares.size(); ++m) {
    if (shares[m] < kSmallestShare) continue;
    total += shares[m];
    mean_engine += shares[m] * engine[m];
    mean_differenced += shares[m] * differenced[m];
  }
  for (std::size_t m = 0; m < shares.size(); ++m) {
    if (shares[m] < kSmallestShare) continue;
    EXPECT_NEAR(engine[m] - mean_engine / total, differenced[m] - mean_differenced / total,
                kDifferenceTolerance * scale)
        << "cell " << m;
  }
}

TEST(Analysis, TheEnginesDerivativesOfEachStatisticAreTheAnalysesOwn) {
  const Differenced tests[] = {
      {TestKind::wald, wald_influence, standardised},
      {TestKind::score,
       [](const DesignModel& m, StatisticInfluence& out) {
         return score_influence(m, likelihood_ratio(m), out);
       },
       standardised},
      {TestKind::lrt,
       [](const DesignModel& m, StatisticInfluence& out) {
         return root_influence(m, likelihood_ratio(m), 1.0, out);
       },
       standardised},
      {TestKind::joint,
       [](const DesignModel& m, StatisticInfluence& out) {
         return root_influence(m, likelihood_ratio(m, RatioModel::exposure_only), 1.0, out);
       },
       deviance_root},
      {TestKind::case_only, case_only_influence, standardised},
  };
  const double ntot = 1e8;
  for (const DesignInput& d : {design(GenotypeModel::additive, ExposureKind::quantiles, 1.8),
                               design(GenotypeModel::carrier, ExposureKind::binary, 2.5),
                               design(GenotypeModel::dominant, ExposureKind::normal, 1.6)}) {
    SCOPED_TRACE(testing::Message()
                 << static_cast<int>(d.genotype) << " " << static_cast<int>(d.exposure));
    Expected e = expected(d, ntot);
    const double fcase = e.model->fcase;
    std::vector<double> case_shares, control_shares;
    for (std::size_t m = 0; m < e.cases.size(); ++m) {
      case_shares.push_back(e.cases[m] / (ntot * fcase));
      control_shares.push_back(e.controls[m] / (ntot * (1.0 - fcase)));
    }
    for (const Differenced& t : tests) {
      SCOPED_TRACE(test_name(t.test));
      StatisticInfluence influence;
      ASSERT_TRUE(t.influence(*e.model, influence));
      double scale = 0.0;
      for (std::size_t m = 0; m < e.cases.size(); ++m) {
        scale = std::max({scale, std::fabs(influence.cases[m]), std::fabs(influence.controls[m])});
      }
      std::vector<double> by_case(e.cases.size()), by_control(e.cases.size());
      for (std::vector<double>* counts : {&e.cases, &e.controls}) {
        std::vector<double>& differenced = counts == &e.cases ? by_case : by_control;
        const std::vector<double>& shares = counts == &e.cases ? case_shares : control_shares;
        for (std::size_t m = 0; m < counts->size(); ++m) {
          if (shares[m] < kSmallestShare) continue;
          const double kept = (*counts)[m];
          const double step = kDifferenceStep * kept;
          (*counts)[m] = kept + step;
          const AnalysisOutcome up = analyse_study(e.records(), t.test, Tail::upper, kZalpha);
          (*counts)[m] = kept - step;
          const AnalysisOutcome down = analyse_study(e.records(), t.test, Tail::upper, kZalpha);
          (*counts)[m] = kept;
          ASSERT_TRUE(up.analysed && down.analysed);
          differenced[m] = (t.statistic(up) - t.statistic(down)) / (2.0 * step) * std::sqrt(ntot);
        }
      }
      expect_centred_near(case_shares, influence.cases, by_case, scale);
      if (t.test != TestKind::case_only) {
        expect_centred_near(control_shares, influence.controls, by_control, scale);
      }
    }
  }
}

// The information left to betaint by the score test, from the full 4 × 4 inverse by
// Gauss-Jordan elimination: 1 over its (4,4) element.
double left_information(const FitRecords& r, const FitSummary& null_fit) {
  double a[4][8] = {};
  for (std::size_t m = 0; m < r.count; ++m) {
    const double v[4] = {1.0, r.x[m], r.z[m], r.x[m] * r.z[m]};
    const double eta = null_fit.alpha + null_fit.betag * r.x[m] + null_fit.betae * r.z[m];
    const double p = 1.0 / (1.0 + std::exp(-eta));
    const double w = (r.cases[m] + r.controls[m]) * p * (1.0 - p);
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) a[i][j] += w * v[i] * v[j];
    }
  }
  for (int i = 0; i < 4; ++i) a[i][4 + i] = 1.0;
  for (int c = 0; c < 4; ++c) {
    int pivot = c;
    for (int i = c + 1; i < 4; ++i) {
      if (std::fabs(a[i][c]) > std::fabs(a[pivot][c])) pivot = i;
    }
    for (int j = 0; j < 8; ++j) std::swap(a[c][j], a[pivot][j]);
    const double d = a[c][c];
    for (int j = 0; j < 8; ++j) a[c][j] /= d;
    for (int i = 0; i < 4; ++i) {
      if (i == c) continue;
      const double f = a[i][c];
      for (int j = 0; j < 8; ++j) a[i][j] -= f * a[c][j];
    }
  }
  return 1.0 / a[3][7];
}

TEST(Analysis, TheScoreTestIsTheScoreOverTheInformationLeftToTheInteraction) {
  const Expected e = expected(design(GenotypeModel::additive, ExposureKind::quantiles, 1.5), 900);
  const FitRecords records = e.records();
  const FitSummary null_fit = fit_logistic(records, FitModel::no_interaction);
  ASSERT_EQ(null_fit.status, FitStatus::converged);
  double score = 0.0;
  for (std::size_t m = 0; m < records.count; ++m) {
    const double eta =
        null_fit.alpha + null_fit.betag * records.x[m] + null_fit.betae * records.z[m];
    const double p = 1.0 / (1.0 + std::exp(-eta));
    score += records.x[m] * records.z[m] *
             (records.cases[m] - (records.cases[m] + records.controls[m]) * p);
  }
  EXPECT_NEAR(interaction_score(records, null_fit),
              score / std::sqrt(left_information(records, null_fit)), 1e-9);
  const AnalysisOutcome outcome = analyse_study(records, TestKind::wald_null, Tail::both, kZalpha);
  ASSERT_TRUE(outcome.analysed);
  EXPECT_GT(outcome.statistic, 0.0);
}

TEST(Analysis, WithoutInteractionEveryStatisticIsZeroOnExpectedCounts) {
  const Expected e = expected(design(GenotypeModel::dominant, ExposureKind::binary, 1.0), 1500);
  for (TestKind test :
       {TestKind::wald_null, TestKind::wald, TestKind::lrt, TestKind::case_only, TestKind::score}) {
    const AnalysisOutcome outcome = analyse_study(e.records(), test, Tail::both, kZalpha);
    ASSERT_TRUE(outcome.analysed) << test_name(test);
    EXPECT_NEAR(outcome.statistic, 0.0, 1e-6) << test_name(test);
    EXPECT_FALSE(outcome.rejected);
  }
}

TEST(Analysis, EachTailRejectsOnItsSideOfTheCriticalValue) {
  struct Case {
    Tail tail;
    double statistic;
    bool rejected;
  };
  const Case cases[] = {{Tail::upper, 2.0, true},  {Tail::upper, -3.0, false},
                        {Tail::lower, -2.0, true}, {Tail::lower, 3.0, false},
                        {Tail::both, -2.0, true},  {Tail::both, 2.0, true},
                        {Tail::both, 1.9, false},  {Tail::upper, kZalpha, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(rejects(c.tail, c.statistic, kZalpha), c.rejected)
        << tail_name(c.tail) << " " << c.statistic;
  }
}

}  // namespace
}  // namespace gxeplan
