#pragma once
// A plan's rows solved and, when it simulates, simulated: one row at a time, as the
// planning tool writes a line of its table from it on any of its threads, or every row in
// order with its results held by column, as the R, Python and web faces turn them into a
// data frame, arrays or a page's table, with the planning tool's columns (as in its CSV
// and JSON), rows in its order, and its figures bit for bit.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "plan/cell.h"
#include "plan/columns.h"
#include "plan/plan_options.h"
#include "solve/grid.h"
#include "solve/simulate_row.h"
#include "solve/solve.h"

namespace gxeplan {

struct PlanRow {
  DesignRow row;
  RowResult result;
  RowSimulation simulation;  // not done when the plan does not simulate
  Solve solve = Solve::power;
  // The same design simulated at ROR 1, the size of the row's test, when the plan asks.
  RowSimulation size;

  // The row as its columns read it.
  RowView view() const { return {row, result, simulation, solve, &size}; }
};

// Row index of the plan's grid, 0 <= index < plan.grid.rows(). The simulation draws from
// the stream of the row's design (design_stream_seed of plan.seed), asks stop between
// chunks of studies and tells done the studies of each (solve/simulate_row.h); the size's
// simulation, when the plan asks, draws from the stream of the same design at ROR 1. Rows are
// independent of each other, so that any number of threads may solve rows of one plan
// at once, and a design gives the same figures in any plan of the same seed.
PlanRow solve_plan_row(const Plan& plan, std::size_t index, StopCheck stop = nullptr,
                       const StudiesDone& done = {});

// One column of the results. Within one plan a column's cells are all of one kind, or
// absent where a row has no such result.
struct ResultColumn {
  std::string_view name;
  Cell::Kind kind = Cell::Kind::absent;  // of its present cells; absent when none is
  // The value of each row: integers (exact: every count is below 2^53), reals and booleans
  // (0 or 1) in values, texts in texts; 0 or an empty text where the row has none.
  std::vector<double> values;
  std::vector<std::string_view> texts;  // names that outlive the results
  std::vector<std::uint8_t> present;    // 0 where the row has no value
};

struct PlanResults {
  std::vector<ResultColumn> columns;
  std::size_t rows = 0;
  // stop asked for the end before every row was solved: the rows solved are kept.
  bool stopped = false;
};

// The columns of the plan's results, as the planning tool's CSV and JSON have them.
std::vector<const Column*> plan_columns(const Plan& plan);
std::vector<std::string_view> result_column_names(const Plan& plan);

// Solves (and simulates) every row of the plan in order, on the calling thread. stop is
// asked before each row and between chunks of simulated studies.
PlanResults solve_plan(const Plan& plan, StopCheck stop = nullptr);

// The one loop of rows that solve_plan and the designs one by one (plan/design_rows.h)
// share: count rows solved by solve(i, stop), in order, into the columns, stop asked
// before each.
PlanResults solve_rows(const std::vector<const Column*>& columns, std::size_t count,
                       const std::function<PlanRow(std::size_t i)>& solve,
                       StopCheck stop = nullptr);

}  // namespace gxeplan
