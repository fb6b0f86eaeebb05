#pragma once
// The whole two-step procedure of a genome-wide scan on simulated studies of the SNP that
// interacts: each study is drawn once and both steps run on it, its screening statistics
// (the marginal one from the logistic model (1, x), the correlation one from the
// case-only analysis of cases and controls pooled, and for chisq their quadratic form at
// the study's own estimate of their null correlation) and the test of step 2; the number of
// SNPs passing with it is 1 plus a Binomial(M - 1, alpha1) draw (sim/samplers.h), the SNPs
// without any effect passing each at the screening's level, and step 2 tests at alpha
// over that number. The levels are compared as p-values (two-sided, the level alpha's
// convention: an upper-tail test rejects when 2·P(Z > z) < alpha), so that no quantile
// is needed per study.

#include <cstdint>
#include <random>

#include "engine/design/design_model.h"
#include "engine/test_power.h"
#include "sim/analysis.h"
#include "sim/simulate_power.h"
#include "sim/simulated_study.h"

namespace gxeplan {

struct ScanAnalysis {
  Screen screen = Screen::marginal;
  double alpha_screen = 0.0;
  double snps = 1.0;
  double alpha = 0.05;
  Tail tail = Tail::both;
  StudyAnalysisFunction test = wald_analysis;
  // The cocktail's test of SNPs passing on the correlation alone; nullptr: test.
  StudyAnalysisFunction case_control = nullptr;
};

// The screening statistics of one study: the coding's Wald statistic in (1, x), and the
// pooled association's; not a number where the fit fails.
double marginal_statistic(const FitRecords& records);
double correlation_statistic(const FitRecords& records);

// The correlation of case status and exposure over cases and controls pooled: that of the
// two screening statistics of a SNP without any effect (engine/design/screening.h), as
// the analyst estimates it from the study, for the chisq screening's quadratic form
// (zm² - 2ρ·zm·zc + zc²)/(1 - ρ²). Not a number when either does not vary.
double screening_correlation(const FitRecords& records);

// As simulate_power(DesignModel) does, with the procedure's rejection in place of the
// test's: a study whose screening or test cannot be computed counts as failed and not
// rejecting. The summary's estimates are not formed.
SimulationSummary simulate_scan(const DesignModel& model, const StudyDesign& design,
                                std::int32_t nstudies, std::mt19937_64& rng,
                                const ScanAnalysis& analysis);

}  // namespace gxeplan
