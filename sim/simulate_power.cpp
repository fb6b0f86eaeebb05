// Monte Carlo power of the tests of the interaction.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "sim/simulate_power.h"

#include <cmath>

#include "sim/analysis.h"
#include "sim/design_study.h"
#include "sim/logistic_fit.h"

namespace gxeplan {
namespace {

// Draws and analyses each study. Welford's running mean and sum of squared deviations of
// the estimates: no cancellation between the sum of squares and the squared sum, whatever
// the number of studies.
template <typename Draw>
void run_studies(std::int32_t nstudies, const StudyAnalysis& analysis, SimulationSummary& summary,
                 Draw draw) {
  StudyTally tally(summary);
  for (std::int32_t s = 0; s < nstudies; ++s) {
    FitRecords records;
    // A failed draw leaves before finish(), so the summary keeps its initial status,
    // invalid_design, and a power of 0.
    if (!draw(records)) return;
    tally.add(analysis.analyse(records, analysis.tail, analysis.zalpha), analysis.estimates);
  }
  tally.finish();
}

// Checked before the first draw, so an infinite or not-a-number critical value leaves rng where it
// was.
bool usable(const StudyAnalysis& analysis) { return std::isfinite(analysis.zalpha); }

}  // namespace

SimulationSummary simulate_power(const CellModel& model, const StudyDesign& design,
                                 std::int32_t nstudies, std::mt19937_64& rng,
                                 const StudyAnalysis& analysis) {
  SimulationSummary summary;
  const int levels = simulated_levels(model.k);
  // The default summary already reads invalid_design, so returning it untouched reports the
  // refusal. Past this check nstudies is at least 1, which finish() needs for its division.
  if (nstudies < 1 || levels == 0 || design.ncases < 1 || design.ncontrols < 1 ||
      !usable(analysis)) {
    return summary;
  }
  // The cells as records, j outside and i inside, the coding j - 1 and the score i - 1.
  const auto cells = static_cast<std::size_t>(2 * levels);
  // These arrays sit outside the lambda because the records refer to them while each study is
  // analysed. The coding and score are filled once and shared by all studies; cases and controls
  // are overwritten by each draw.
  double x[kMaxCells];
  double z[kMaxCells];
  double cases[kMaxCells];
  double controls[kMaxCells];
  for (int j = 1; j <= 2; ++j) {
    for (int i = 1; i <= levels; ++i) {
      // With 3 levels, the cell j = 2, i = 1 goes to index 3 with x = 1 and z = 0. The counts
      // below must use the same index to stay beside their coding.
      x[(j - 1) * levels + (i - 1)] = j - 1;
      z[(j - 1) * levels + (i - 1)] = i - 1;
    }
  }
  GroupedCounts study;
  run_studies(nstudies, analysis, summary, [&](FitRecords& records) {
    if (!draw_study(model, design, rng, study)) return false;
    for (int j = 1; j <= 2; ++j) {
      for (int i = 1; i <= levels; ++i) {
        cases[(j - 1) * levels + (i - 1)] = study.cases(j, i);
        controls[(j - 1) * levels + (i - 1)] = study.controls(j, i);
      }
    }
    records = FitRecords{cells, x, z, cases, controls, true};
    return true;
  });
  return summary;
}

SimulationSummary simulate_power(const DesignModel& model, const StudyDesign& design,
                                 std::int32_t nstudies, std::mt19937_64& rng,
                                 const StudyAnalysis& analysis, const Measurement& measurement) {
  SimulationSummary summary;
  if (nstudies < 1 || model.cells < 1 || design.ncases < 1 || design.ncontrols < 1 ||
      !usable(analysis)) {
    return summary;
  }
  StudyRecords study;
  run_studies(nstudies, analysis, summary, [&](FitRecords& records) {
    if (!draw_design_study(model, design, rng, study, measurement)) return false;
    // Taken after the draw, so that the records describe the study just drawn.
    records = study.view();
    return true;
  });
  return summary;
}

void StudyTally::add(const AnalysisOutcome& outcome, bool estimates) {
  ++summary_.studies;
  // A failed study stays in the denominator of the power but never reaches the estimates.
  if (!outcome.analysed) {
    ++summary_.failed;
    return;
  }
  if (outcome.rejected) ++summary_.rejections;
  if (!estimates) return;
  ++summary_.estimated;
  // Estimates 1 then 3: the first gives mean 1 and squares 0; the second has delta 2, moves the
  // mean to 2 and adds 2·(3 - 2) = 2, so finish() gives the variance 2/1 = 2.
  const double delta = outcome.estimate - mean_;
  mean_ += delta / static_cast<double>(summary_.estimated);
  squares_ += delta * (outcome.estimate - mean_);
}

void StudyTally::finish() {
  summary_.status = SimulationStatus::completed;
  const double n = static_cast<double>(summary_.studies);
  summary_.power = static_cast<double>(summary_.rejections) / n;
  // With 80 rejections in 100 studies the power is 0.8 and its standard error sqrt(0.8·0.2/100) =
  // 0.04.
  summary_.power_se = std::sqrt(summary_.power * (1.0 - summary_.power) / n);
  if (summary_.estimated >= 1) summary_.mean_estimate = mean_;
  if (summary_.estimated >= 2) {
    summary_.var_estimate = squares_ / static_cast<double>(summary_.estimated - 1);
  }
}

}  // namespace gxeplan
