#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "solve/simulate_row.h"

#include <cmath>
#include <memory>
#include <optional>
#include <random>

#include "engine/cell_model.h"
#include "engine/design/design_model.h"
#include "engine/state/study_input.h"
#include "sim/simulate_power.h"
#include "sim/simulated_study.h"

namespace gxeplan {

RowSimulation simulate_row(const DesignRow& row, const RowResult& result, Solve solve,
                           std::int32_t studies, std::uint64_t stream_seed, StopCheck stop) {
  RowSimulation simulation;
  if (result.status != RowStatus::ok || studies < 1 || result.ncases < 1 ||
      result.ncases > kMaxCount) {
    return simulation;
  }
  StudyDesign design;
  design.ncases = result.ncases;
  if (solve == Solve::sample_size) {
    design.ncontrols = static_cast<std::int64_t>(result.ncontrols);
  } else {
    const std::optional<std::int64_t> controls = controls_for_cases(row.c, design.ncases);
    if (!controls) return simulation;
    design.ncontrols = *controls;
  }
  if (design.ncontrols < 1) return simulation;

  // The calculator's design draws from its cell model, any other from the design's cells.
  std::unique_ptr<CellModel> cells;
  std::unique_ptr<DesignModel> design_cells;
  if (is_calculator_design(design_of(row))) {
    // The cell model takes its shares from c, not from the counts, which may pass 2^31.
    StudyInput study = study_of(row, 'p');
    study.orintb = result.orintb;
    cells = std::make_unique<CellModel>();
    build_cell_model(study, *cells);
  } else {
    DesignInput input = design_of(row);
    input.orintb = result.orintb;
    design_cells = std::make_unique<DesignModel>();
    if (build_design_model(input, *design_cells) != DesignStatus::built) return simulation;
  }

  const double zalpha = zalpha_of(row);
  std::mt19937_64 rng(stream_seed);
  std::int32_t done = 0;
  std::int32_t rejections = 0;
  while (done < studies) {
    if (stop != nullptr && stop()) return simulation;
    const std::int32_t chunk =
        studies - done < kStudiesPerChunk ? studies - done : kStudiesPerChunk;
    const SimulationSummary summary =
        cells ? simulate_power(*cells, design, chunk, rng, zalpha)
              : simulate_power(*design_cells, design, chunk, rng, zalpha);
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
