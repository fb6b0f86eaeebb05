/*
 * Sets the engine's total, previous power and cell model, the total coming from the study's cases
 * or straight from the caller.
 */
#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "engine/hand_over.h"

#include "engine/cell_model.h"

namespace gxeplan {

void hand_over(StudyInput& study, EngineState& engine) {
  engine.ntot = total_sample_size(study.c, study.ncases);
  // Must follow the total: c = 2 with 100 cases gives 300, but cleared first it would give 0.
  study.ncases = 0;
  engine.powerprev = study.power0;
  build_cell_model(study, engine.model);
}

void start_search(StudyInput& study, EngineState& engine, double ntot) {
  study.ncases = 0;
  study.ncontrols = 0;
  engine.ntot = ntot;
  engine.powerprev = study.power0;
  build_cell_model(study, engine.model);
}

}  // namespace gxeplan
