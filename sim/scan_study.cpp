// The two steps of a scan on each simulated study (see the header).

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "sim/scan_study.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include "engine/normal_tail.h"
#include "sim/case_only_fit.h"
#include "sim/design_study.h"
#include "sim/logistic_fit.h"
#include "sim/samplers.h"

namespace gxeplan {
namespace {

// P(Z > z) by the calculator's normal tails, the same bits on every platform.
double upper_tail(double z) {
  double lower = 0.0, upper = 0.0, density = 0.0;
  cumnorm(z, lower, upper, density);
  return upper;
}

// Two-sided p-value of a standard normal statistic.
double two_sided(double z) { return 2.0 * upper_tail(std::fabs(z)); }

// The p-value of step 2 for the tail, on the level alpha's two-sided scale.
double tail_p(Tail tail, double z) {
  switch (tail) {
    case Tail::upper:
      return 2.0 * upper_tail(z);
    case Tail::lower:
      return 2.0 * upper_tail(-z);
    case Tail::both:
      break;
  }
  return two_sided(z);
}

// The screening's statistics and whether they pass; which of the two passed the cocktail.
struct Step1 {
  bool computed = false;
  bool passes = false;
  bool by_correlation_alone = false;
};

Step1 screen_study(const ScanAnalysis& a, const FitRecords& records) {
  Step1 step;
  const bool marginal = a.screen != Screen::correlation;
  const bool correlation = a.screen != Screen::marginal;
  const double zm = marginal ? marginal_statistic(records) : 0.0;
  const double zc = correlation ? correlation_statistic(records) : 0.0;
  if (!std::isfinite(zm) || !std::isfinite(zc)) return step;
  step.computed = true;
  switch (a.screen) {
    case Screen::none:
      step.passes = true;
      break;
    case Screen::marginal:
      step.passes = two_sided(zm) < a.alpha_screen;
      break;
    case Screen::correlation:
      step.passes = two_sided(zc) < a.alpha_screen;
      break;
    case Screen::chisq: {
      const double r = screening_correlation(records);
      if (!(std::fabs(r) < 1.0)) {
        step.computed = false;
        break;
      }
      const double q = (zm * zm - 2.0 * r * zm * zc + zc * zc) / (1.0 - r * r);
      // P(chi-square 2 df > q) = exp(-q/2).
      step.passes = std::exp(-0.5 * q) < a.alpha_screen;
      break;
    }
    case Screen::cocktail: {
      // 1 - sqrt(1 - alpha1) without cancellation.
      const double each = a.alpha_screen / (1.0 + std::sqrt(1.0 - a.alpha_screen));
      const bool by_marginal = two_sided(zm) < each;
      step.passes = by_marginal || two_sided(zc) < each;
      step.by_correlation_alone = step.passes && !by_marginal;
      break;
    }
  }
  return step;
}

}  // namespace

double marginal_statistic(const FitRecords& records) {
  const FitSummary fit = fit_logistic(records, FitModel::genotype_only);
  if (fit.status != FitStatus::converged) return std::nan("");
  return fit.betag / std::sqrt(fit.last_variance);
}

double correlation_statistic(const FitRecords& records) {
  // Every subject a "case" of the case-only analysis.
  std::vector<double> pooled(records.count);
  for (std::size_t m = 0; m < records.count; ++m) {
    pooled[m] = records.cases[m] + records.controls[m];
  }
  FitRecords all = records;
  all.cases = pooled.data();
  const CaseOnlyFit fit = fit_case_only(all);
  if (fit.status != FitStatus::converged) return std::nan("");
  return fit.slope / std::sqrt(fit.variance);
}

double screening_correlation(const FitRecords& records) {
  double n = 0.0, cases = 0.0, z = 0.0;
  for (std::size_t m = 0; m < records.count; ++m) {
    const double both = records.cases[m] + records.controls[m];
    n += both;
    cases += records.cases[m];
    z += both * records.z[m];
  }
  const double dbar = cases / n;
  const double zbar = z / n;
  // Centred sums in a second pass: the exposure's mean need not be near 0.
  double szz = 0.0, sdz = 0.0;
  for (std::size_t m = 0; m < records.count; ++m) {
    const double dz = records.z[m] - zbar;
    szz += (records.cases[m] + records.controls[m]) * dz * dz;
    sdz += records.cases[m] * (1.0 - dbar) * dz - records.controls[m] * dbar * dz;
  }
  const double sdd = n * dbar * (1.0 - dbar);
  if (!(sdd > 0.0) || !(szz > 0.0)) return std::nan("");
  return sdz / std::sqrt(sdd * szz);
}

SimulationSummary simulate_scan(const DesignModel& model, const StudyDesign& design,
                                std::int32_t nstudies, std::mt19937_64& rng,
                                const ScanAnalysis& analysis) {
  SimulationSummary summary;
  if (nstudies < 1 || model.cells < 1 || design.ncases < 1 || design.ncontrols < 1) {
    return summary;
  }
  const auto others = static_cast<std::int64_t>(analysis.snps) - 1;
  StudyRecords study;
  for (std::int32_t s = 0; s < nstudies; ++s) {
    if (!draw_design_study(model, design, rng, study)) return summary;
    const FitRecords records = study.view();
    // The null SNPs that pass with this one, drawn for every study in the same place of
    // the stream whatever its statistics.
    const double passing = 1.0 + static_cast<double>(binomial(rng, others, analysis.alpha_screen));
    ++summary.studies;
    const Step1 step = screen_study(analysis, records);
    if (!step.computed) {
      ++summary.failed;
      continue;
    }
    if (!step.passes) continue;
    const StudyAnalysisFunction test = step.by_correlation_alone && analysis.case_control != nullptr
                                           ? analysis.case_control
                                           : analysis.test;
    // The critical value is unused: the statistic is referred to alpha over the number
    // passing as a p-value.
    const AnalysisOutcome outcome = test(records, analysis.tail, 0.0);
    if (!outcome.analysed) {
      ++summary.failed;
      continue;
    }
    if (passing * tail_p(analysis.tail, outcome.statistic) < analysis.alpha) ++summary.rejections;
  }
  summary.status = SimulationStatus::completed;
  const double n = static_cast<double>(summary.studies);
  summary.power = static_cast<double>(summary.rejections) / n;
  summary.power_se = std::sqrt(summary.power * (1.0 - summary.power) / n);
  return summary;
}

}  // namespace gxeplan
