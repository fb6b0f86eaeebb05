#include "solve/simulate_row.h"

#include <cmath>
#include <optional>
#include <random>

#include "engine/cell_model.h"
#include "engine/state/study_input.h"
#include "sim/simulate_power.h"
#include "sim/simulated_study.h"

namespace gxeplan {

RowSimulation simulate_row(const DesignRow& row, const RowResult& result, Solve solve,
                           std::int32_t studies, double zalpha, std::uint64_t stream_seed,
                           StopCheck stop) {
  RowSimulation simulation;
  if (result.status != RowStatus::ok || studies < 1 || result.ncases < 1 ||
      result.ncases > kMaxCount) {
    return simulation;
  }
  StudyDesign design;
  design.ncases = static_cast<std::int32_t>(result.ncases);
  if (solve == Solve::sample_size) {
    design.ncontrols = static_cast<std::int32_t>(result.ncontrols);
  } else {
    const std::optional<std::int32_t> controls = controls_for_cases(row.c, design.ncases);
    if (!controls) return simulation;
    design.ncontrols = *controls;
  }
  if (design.ncontrols < 1) return simulation;

  StudyInput study = study_of(row, 'p');
  study.ncases = design.ncases;
  study.ncontrols = design.ncontrols;
  study.orintb = result.orintb;
  CellModel model;
  build_cell_model(study, model);

  std::mt19937_64 rng(stream_seed);
  std::int32_t done = 0;
  std::int32_t rejections = 0;
  while (done < studies) {
    if (stop != nullptr && stop()) return simulation;
    const std::int32_t chunk =
        studies - done < kStudiesPerChunk ? studies - done : kStudiesPerChunk;
    const SimulationSummary summary = simulate_power(model, design, chunk, rng, zalpha);
    if (summary.status != SimulationStatus::completed) return simulation;
    done += summary.studies;
    rejections += summary.rejections;
  }
  // As simulate_power forms them, so that the chunks give its figures for all the studies.
  const double n = static_cast<double>(done);
  simulation.power = static_cast<double>(rejections) / n;
  simulation.power_se = std::sqrt(simulation.power * (1.0 - simulation.power) / n);
  simulation.done = true;
  return simulation;
}

}  // namespace gxeplan
