/*
 * Runs a plan's rows in order and files each row's cells under the columns chosen for that plan.
 * The names and the results take their columns from one helper, so both list them in the same
 * order. A stop ends the loop early.
 */
#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "plan/plan_table.h"

#include "plan/columns.h"
#include "plan/plan_row.h"
#include "plan/result_column.h"

namespace gxeplan {
namespace {

std::vector<const Column*> plan_columns(const Plan& plan) {
  return columns_of(shape_of(plan.grid, plan.settings.solve, plan.simulated(), false));
}

}  // namespace

std::vector<std::string_view> result_column_names(const Plan& plan) {
  std::vector<std::string_view> names;
  for (const Column* column : plan_columns(plan)) names.push_back(column->name);
  return names;
}

PlanResults solve_plan(const Plan& plan, StopCheck stop) {
  const std::vector<const Column*> columns = plan_columns(plan);
  const std::size_t rows = plan.grid.rows();
  PlanResults results = empty_results(columns, rows);
  for (std::size_t index = 0; index < rows; ++index) {
    if (stop != nullptr && stop()) {
      results.stopped = true;
      break;
    }
    const PlanRow solved = solve_plan_row(plan, index, stop);
    // Tested before any cell is appended, so a row cut short leaves nothing behind: stopped within
    // index 2, rows is 2 and each column holds two cells.
    if (solved.simulation.stopped) {
      results.stopped = true;
      break;
    }
    const RowView view{solved.row, solved.result, solved.simulation, plan.settings.solve};
    for (std::size_t n = 0; n < columns.size(); ++n)
      append_cell(columns[n]->cell(view), results.columns[n]);
    ++results.rows;
  }
  return results;
}

}  // namespace gxeplan
