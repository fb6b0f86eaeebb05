#pragma once
// One row of a plan, solved and, when the plan simulates, simulated: what the planning
// tool writes as a line of its table and the faces return as a row of their results.

#include <cstddef>

#include "plan/plan_options.h"
#include "solve/grid.h"
#include "solve/simulate_row.h"
#include "solve/solve.h"

namespace gxeplan {

struct PlanRow {
  DesignRow row;
  RowResult result;
  RowSimulation simulation;  // not done when the plan does not simulate
};

// Row index of the plan's grid, 0 <= index < plan.grid.rows(). The simulation draws from
// the stream of the row's design (design_stream_seed of plan.seed), asks stop between
// chunks of studies and tells done the studies of each (solve/simulate_row.h). Rows are
// independent of each other, so that any number of threads may solve rows of one plan
// at once, and a design gives the same figures in any plan of the same seed.
PlanRow solve_plan_row(const Plan& plan, std::size_t index, StopCheck stop = nullptr,
                       const StudiesDone& done = {});

}  // namespace gxeplan
