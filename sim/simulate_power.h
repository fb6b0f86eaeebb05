#pragma once
// The empirical power of a test of the interaction over simulated studies: each study is
// drawn from the model and analysed as an analyst would analyse it (sim/analysis.h), for
// checking the asymptotic power of the same test.

#include <cstdint>
#include <random>

#include "engine/design/design_model.h"
#include "engine/state/engine_state.h"
#include "engine/test_power.h"
#include "sim/analysis.h"
#include "sim/measurement.h"
#include "sim/simulated_study.h"

namespace gxeplan {

// The analysis run on every study (the score test unless told otherwise), whether it
// estimates the interaction, the tail it rejects in, and its critical value, the upper
// alpha/2 quantile of the standard normal distribution.
struct StudyAnalysis {
  StudyAnalysisFunction analyse = score_analysis;
  bool estimates = false;
  Tail tail = Tail::upper;
  double zalpha = kZalpha;
};

enum class SimulationStatus {
  completed,       // every study was drawn and analysed
  invalid_design,  // no study, no case or no control, or a model that cannot be drawn
};

struct SimulationSummary {
  SimulationStatus status = SimulationStatus::invalid_design;
  std::int32_t studies = 0;
  std::int32_t rejections = 0;  // studies whose analysis rejected
  // Studies whose analysis failed: a fit the test needs did not converge (separated data,
  // an empty cell of a saturated table) or its statistic is not a number. They count as
  // no rejection, as a study whose analysis fails finds nothing.
  std::int32_t failed = 0;
  // rejections / studies, every study in the denominator, and its Monte Carlo standard
  // error sqrt(power·(1 - power)/studies).
  double power = 0.0;
  double power_se = 0.0;
  // The estimates of the interaction of the analyses that give one (wald, lrt: betaint;
  // case-only: the slope; the score test fits no interaction): their number, mean, and
  // empirical variance (divisor estimated - 1); 0 below one (mean) or two (variance).
  std::int32_t estimated = 0;
  double mean_estimate = 0.0;
  double var_estimate = 0.0;
};

// The summary of studies analysed one at a time: each outcome counted, the estimates' mean
// and variance by Welford's running sums (the mean updated by each estimate's deviation
// from it, the squares by that times the deviation from the new mean); finish() forms the
// power and the moments once every study is in.
class StudyTally {
 public:
  explicit StudyTally(SimulationSummary& summary) : summary_(summary) {}
  void add(const AnalysisOutcome& outcome, bool estimates);
  void finish();

 private:
  SimulationSummary& summary_;
  double mean_ = 0.0;
  double squares_ = 0.0;
};

// Draws nstudies studies of design from the calculator's built cell model (draw_study),
// and analyses each. Uses only rng and its arguments, so that calls with their own
// generators may run in parallel; a given generator state gives the same summary every
// time, and a run of n studies followed by one of m gives the figures of a run of n + m.
SimulationSummary simulate_power(const CellModel& model, const StudyDesign& design,
                                 std::int32_t nstudies, std::mt19937_64& rng,
                                 const StudyAnalysis& analysis = {});

// The same for any design (draw_design_study): its cells, or for a normal exposure its
// subjects one by one.
// With a measurement that is not exact, model is the true design's and each study is
// analysed as measured (sim/measurement.h).
SimulationSummary simulate_power(const DesignModel& model, const StudyDesign& design,
                                 std::int32_t nstudies, std::mt19937_64& rng,
                                 const StudyAnalysis& analysis = {},
                                 const Measurement& measurement = {});

}  // namespace gxeplan
