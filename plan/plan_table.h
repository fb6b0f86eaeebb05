#pragma once
// Every row of a plan solved, its results held by column: what the R, Python and web faces
// turn into a data frame, arrays or a page's table, with the planning tool's columns (as in
// its CSV and JSON), rows in its order, and its figures bit for bit.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "plan/cell.h"
#include "plan/plan_options.h"
#include "solve/simulate_row.h"

namespace gxeplan {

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
std::vector<std::string_view> result_column_names(const Plan& plan);

// Solves (and simulates) every row of the plan in order, on the calling thread. stop is
// asked before each row and between chunks of simulated studies.
PlanResults solve_plan(const Plan& plan, StopCheck stop = nullptr);

}  // namespace gxeplan
