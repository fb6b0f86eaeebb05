#pragma once
// A typed cell (plan/cell.h) added to a column of results (plan/plan_table.h): how a plan's
// table and the designs solved one by one (plan/design_rows.h) fill their columns alike.

#include <cstddef>
#include <vector>

#include "plan/cell.h"
#include "plan/columns.h"
#include "plan/plan_table.h"

namespace gxeplan {

// Results with the columns named, no row yet, and room for the first of rows rows: the
// columns grow as the others come.
PlanResults empty_results(const std::vector<const Column*>& columns, std::size_t rows);

// Adds the cell as the column's next row; the column takes the kind of its first present
// cell.
void append_cell(const Cell& cell, ResultColumn& column);

}  // namespace gxeplan
