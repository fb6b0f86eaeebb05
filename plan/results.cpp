#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "plan/results.h"

#include <algorithm>

namespace gxeplan {
namespace {

// Rows a column has room for before any comes: a plan may have ten million, whose room
// taken at once, at 25 bytes a cell, would be some 4 GB before its first row (and for
// nothing when it is stopped there); past these the columns grow as the rows come.
constexpr std::size_t kFirstRoomRows = 4096;

// Adds the cell as the column's next row; the column takes the kind of its first present
// cell.
void append_cell(const Cell& cell, ResultColumn& column) {
  const bool present = cell.kind != Cell::Kind::absent;
  if (present && column.kind == Cell::Kind::absent) column.kind = cell.kind;
  column.present.push_back(present ? 1 : 0);
  switch (cell.kind) {
    case Cell::Kind::absent:
      column.values.push_back(0.0);
      column.texts.emplace_back();
      return;
    case Cell::Kind::integer:
      column.values.push_back(static_cast<double>(cell.integer));
      break;
    case Cell::Kind::real:
      column.values.push_back(cell.real);
      break;
    case Cell::Kind::boolean:
      column.values.push_back(cell.boolean ? 1.0 : 0.0);
      break;
    case Cell::Kind::text:
      column.values.push_back(0.0);
      column.texts.push_back(cell.text);
      return;
  }
  column.texts.emplace_back();
}

}  // namespace

PlanRow solve_plan_row(const Plan& plan, std::size_t index, StopCheck stop,
                       const StudiesDone& done) {
  PlanRow out{.row = plan.grid.row(index),
              .result = {},
              .simulation = {},
              .solve = plan.settings.solve,
              .size = {}};
  out.result = solve_row(out.row, plan.settings);
  if (plan.simulated()) {
    out.simulation =
        simulate_row(out.row, out.result, plan.settings.solve, plan.studies, plan.seed, stop, done);
  }
  if (plan.simulate_size && !out.simulation.stopped) {
    // The design the row was simulated at, without interaction: its cases and controls
    // (those a search found), and ROR 1 (beta_ge 0) in its stream's values as in its model.
    DesignRow null_row = out.row;
    const ParamSpec& effect = parameter(role_parameter(SolveRole::effect, names_of(out.row)));
    effect.set(null_row, effect.null_value);
    RowResult null_result = out.result;
    null_result.orintb = null_row.orintb;
    null_result.beta_ge = null_row.beta_ge;
    out.size = simulate_row(null_row, null_result, plan.settings.solve, plan.studies, plan.seed,
                            stop, done);
    if (out.size.stopped) out.simulation.stopped = true;
  }
  return out;
}

std::vector<const Column*> plan_columns(const Plan& plan) {
  return columns_of(
      shape_of(plan.grid, plan.settings.solve, plan.simulated(), false, plan.simulate_size));
}

std::vector<std::string_view> result_column_names(const Plan& plan) {
  std::vector<std::string_view> names;
  for (const Column* column : plan_columns(plan)) names.push_back(column->name);
  return names;
}

PlanResults solve_rows(const std::vector<const Column*>& columns, std::size_t count,
                       const std::function<PlanRow(std::size_t i)>& solve, StopCheck stop) {
  PlanResults results;
  results.columns.resize(columns.size());
  const std::size_t room = std::min(count, kFirstRoomRows);
  for (std::size_t n = 0; n < columns.size(); ++n) {
    results.columns[n].name = columns[n]->name;
    results.columns[n].values.reserve(room);
    results.columns[n].texts.reserve(room);
    results.columns[n].present.reserve(room);
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (stop != nullptr && stop()) {
      results.stopped = true;
      break;
    }
    const PlanRow solved = solve(i);
    if (solved.simulation.stopped) {
      results.stopped = true;
      break;
    }
    const RowView view = solved.view();
    for (std::size_t n = 0; n < columns.size(); ++n) {
      append_cell(columns[n]->cell(view), results.columns[n]);
    }
    ++results.rows;
  }
  return results;
}

PlanResults solve_plan(const Plan& plan, StopCheck stop) {
  return solve_rows(
      plan_columns(plan), plan.grid.rows(),
      [&](std::size_t index) { return solve_plan_row(plan, index, stop); }, stop);
}

}  // namespace gxeplan
