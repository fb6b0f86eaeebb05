#pragma once
// A typed cell (plan/cell.h) added to a column of results (plan/plan_table.h): how a plan's
// table and the designs solved one by one (plan/design_rows.h) fill their columns alike.

#include "plan/cell.h"
#include "plan/plan_table.h"

namespace gxeplan {

// Adds the cell as the column's next row; the column takes the kind of its first present
// cell.
void append_cell(const Cell& cell, ResultColumn& column);

}  // namespace gxeplan
