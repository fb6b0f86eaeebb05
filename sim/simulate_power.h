#pragma once
// The empirical power of the interaction test over simulated studies, for checking the
// normal approximation of evaluate_power.

#include <cstdint>
#include <random>

#include "engine/design/design_model.h"
#include "engine/state/engine_state.h"
#include "sim/simulated_study.h"

namespace gxeplan {

enum class SimulationStatus {
  completed,             // every study was drawn and fitted
  invalid_design,        // no study, no case or no control, or a model that cannot be drawn
  power_not_computable,  // evaluate_power gave no usable varint0 for the design
};

struct SimulationSummary {
  SimulationStatus status = SimulationStatus::invalid_design;
  std::int32_t studies = 0;
  std::int32_t rejections = 0;     // estimate of the interaction above critical
  std::int32_t separated = 0;      // fits reported separated
  std::int32_t not_converged = 0;  // fits that did not converge
  std::int32_t converged = 0;
  double critical = 0.0;  // zalpha·sqrt(varint0) at ntot = ncases + ncontrols
  // rejections / studies: a separated or unconverged fit counts as no rejection.
  double power = 0.0;
  double power_se = 0.0;  // Monte Carlo standard error sqrt(power·(1 - power)/studies)
  // Mean and empirical variance (divisor converged - 1) of the interaction estimates of
  // the converged fits; 0 when fewer than one (mean) or two (variance) fits converged.
  double mean_betaint = 0.0;
  double var_betaint = 0.0;
};

// Draws nstudies studies of design from the built model (draw_study), fits each
// (fit_logistic) and rejects when the interaction estimate exceeds zalpha·sqrt(varint0),
// varint0 being the engine's null-model variance at the design's total: the one-sided
// test whose power evaluate_power approximates. Uses only rng and its arguments, so
// calls with their own generators may run in parallel; a given generator state gives
// the same summary every time.
SimulationSummary simulate_power(const CellModel& model, const StudyDesign& design,
                                 std::int32_t nstudies, std::mt19937_64& rng,
                                 double zalpha = kZalpha);

// The same for a design beyond the calculator's (draw_design_study), its critical value
// from the design's own null variance; the normal exposure's subjects are fitted one by one.
SimulationSummary simulate_power(const DesignModel& model, const StudyDesign& design,
                                 std::int32_t nstudies, std::mt19937_64& rng,
                                 double zalpha = kZalpha);

}  // namespace gxeplan
