// A scan's parts from the design's influences (see the header).

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "solve/scan_design.h"

#include <cmath>
#include <vector>

#include "engine/design/association.h"
#include "engine/design/case_only.h"
#include "engine/design/estimate_influence.h"
#include "engine/design/fixed_alternative.h"
#include "engine/design/screening.h"

namespace gxeplan {
namespace {

// The influence of the row's test's statistic: every 1-df statistic's is the efficient
// score's at the null, where the likelihood-ratio root has none of its own.
bool test_influence(const DesignModel& model, const RatioStatistic& ratio, TestKind test,
                    StatisticInfluence& influence) {
  switch (test) {
    case TestKind::wald_null:
    case TestKind::wald:
      return wald_influence(model, influence);
    case TestKind::lrt:
      // Compared exactly: only a zero betaint has no direction for the root. Any other value takes
      // the root with the sign of betaint, so a negative interaction counts towards the lower
      // tail.
      if (model.betaint == 0.0) return wald_influence(model, influence);
      return root_influence(model, ratio, model.betaint < 0.0 ? -1.0 : 1.0, influence);
    case TestKind::score:
      return score_influence(model, ratio, influence);
    case TestKind::case_only: {
      // For a prevalent model the case-only statistic is built from the association estimate among
      // the cases and its own variance, instead of case_only_influence.
      if (!model.prevalent) return case_only_influence(model, influence);
      EstimateInfluence estimate;
      return association_estimate(model, AssociationSample::cases, estimate) &&
             wald_statistic(estimate, influence);
    }
    // Neither has an influence to return here: build_scan_design handles eb before calling, and a
    // joint test makes the build fail.
    case TestKind::joint:
    case TestKind::eb:
      break;
  }
  return false;
}

// The case-control tests, whose statistic the cocktail gives its correlation passers.
bool case_control(TestKind test) {
  return test == TestKind::wald_null || test == TestKind::wald || test == TestKind::lrt ||
         test == TestKind::score;
}

// Pointers into vectors that the caller owns; they must outlive the covariance loops that read
// them.
struct Influence {
  const std::vector<double>* cases;
  const std::vector<double>* controls;
};

}  // namespace

bool build_scan_design(const DesignModel& model, const RatioStatistic& ratio, TestKind test,
                       bool screened, ScanDesign& scan) {
  // Clears what an earlier build left. built is set only at the very end, so after a false return
  // it stays false although other fields may already be filled.
  scan = ScanDesign{};
  StatisticInfluence marginal;
  StatisticInfluence correlation;
  StatisticInfluence wald;
  if (screened &&
      (!marginal_influence(model, marginal) || !correlation_influence(model, correlation))) {
    return false;
  }
  if (screened) {
    scan.null_correlation = screening_null_correlation(model);
    if (!std::isfinite(scan.null_correlation)) return false;
  }
  if (!screened) {
    // Unused places of the vector: any influence of the design's cells.
    marginal.cases.assign(static_cast<std::size_t>(model.cells), 0.0);
    marginal.controls = marginal.cases;
    correlation = marginal;
  }
  // Needed whatever the test, since it fills the case-control place; a failure here fails the
  // whole build.
  if (!wald_influence(model, wald)) return false;
  if (test == TestKind::eb) {
    EstimateInfluence cc;
    EstimateInfluence co;
    if (!logistic_estimate(model, LogisticModel::interaction, ratio, cc) ||
        !association_estimate(model, AssociationSample::cases, co)) {
      return false;
    }
    // The order must be that of EbPlace: eb_mean is filled by name but eb_cov by position in this
    // array, so a swap here would pair means with the wrong covariances.
    const Influence places[kEbPlaces] = {{&cc.estimate_cases, &cc.estimate_controls},
                                         {&co.estimate_cases, &co.estimate_controls},
                                         {&cc.variance_cases, &cc.variance_controls},
                                         {&co.variance_cases, &co.variance_controls},
                                         {&marginal.cases, &marginal.controls},
                                         {&correlation.cases, &correlation.controls},
                                         {&wald.cases, &wald.controls}};
    scan.eb_mean[kEbCaseControl] = cc.estimate;
    scan.eb_mean[kEbCaseOnly] = co.estimate;
    scan.eb_mean[kEbVarianceCc] = cc.variance;
    scan.eb_mean[kEbVarianceCo] = co.variance;
    scan.eb_mean[kEbMarginal] = marginal.mean;
    scan.eb_mean[kEbCorrelation] = correlation.mean;
    scan.eb_mean[kEbWald] = wald.mean;
    for (int a = 0; a < kEbPlaces; ++a) {
      for (int b = 0; b < kEbPlaces; ++b) {
        scan.eb_cov[a][b] = influence_covariance(model, *places[a].cases, *places[a].controls,
                                                 *places[b].cases, *places[b].controls);
        if (!std::isfinite(scan.eb_cov[a][b])) return false;
      }
    }
    // The screening's places of the scan's vector too, for its probability of passing.
    const StatisticInfluence* screening[kScanPlaces] = {&marginal, &correlation, &wald, &wald};
    // With no single normal statistic for this test, the Wald statistic stands in the test's place
    // as well; only the screening places serve the probability of passing.
    for (int a = 0; a < kScanPlaces; ++a) {
      scan.mean[a] = screening[a]->mean;
      for (int b = 0; b < kScanPlaces; ++b) {
        scan.cov[a][b] = influence_covariance(model, *screening[a], *screening[b]);
      }
    }
    scan.empirical_bayes = true;
    scan.built = true;
    return true;
  }
  StatisticInfluence own;
  if (!test_influence(model, ratio, test, own)) return false;
  // True for the case-only test: under the cocktail, marginal passers are then tested by its own
  // statistic and SNPs passing on correlation alone by the Wald statistic, as two separate terms
  // in scan_power.
  scan.separate_case_control = !case_control(test);
  const StatisticInfluence* places[kScanPlaces] = {&marginal, &correlation, &own, &wald};
  for (int a = 0; a < kScanPlaces; ++a) {
    scan.mean[a] = places[a]->mean;
    for (int b = 0; b < kScanPlaces; ++b) {
      scan.cov[a][b] = influence_covariance(model, *places[a], *places[b]);
      if (!std::isfinite(scan.cov[a][b])) return false;
    }
  }
  scan.built = true;
  return true;
}

ScanGaussian scan_gaussian(const ScanDesign& scan, double ntot, Approximation approximation,
                           double wald_null_scale) {
  ScanGaussian g;
  const double root = std::sqrt(ntot);
  for (int a = 0; a < kScanPlaces; ++a) {
    // Only the mean grows with the total: 0.05 per subject gives 5 at ntot = 10000, while the
    // covariance does not depend on ntot.
    g.mean[a] = root * scan.mean[a];
    for (int b = 0; b < kScanPlaces; ++b) {
      // Otherwise the covariance becomes a correlation: 0.6 with variances 1.44 and 1 gives 0.6 /
      // 1.2 = 0.5, and the diagonal becomes 1.
      g.cov[a][b] = approximation == Approximation::fixed
                        ? scan.cov[a][b]
                        : scan.cov[a][b] / std::sqrt(scan.cov[a][a] * scan.cov[b][b]);
    }
  }
  // Multiplies the critical value of the test's place alone, so 5 at scale 0.98 becomes 4.9; the
  // other places keep their default.
  g.scale[kTestPlace] = wald_null_scale;
  g.separate_case_control = scan.separate_case_control;
  g.null_correlation = scan.null_correlation;
  return g;
}

}  // namespace gxeplan
