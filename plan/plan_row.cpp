/*
 * Solves one row of a plan, then simulates it when the plan asks for studies; the simulation takes
 * the solved result, so the solve must come first.
 */
#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "plan/plan_row.h"

namespace gxeplan {

PlanRow solve_plan_row(const Plan& plan, std::size_t index, StopCheck stop,
                       const StudiesDone& done) {
  PlanRow out{.row = plan.grid.row(index), .result = {}, .simulation = {}};
  out.result = solve_row(out.row, plan.settings);
  if (plan.simulated()) {
    out.simulation =
        simulate_row(out.row, out.result, plan.settings.solve, plan.studies, plan.seed, stop, done);
  }
  return out;
}

}  // namespace gxeplan
