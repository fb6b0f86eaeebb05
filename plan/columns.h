#pragma once
// The columns of a planning table, and what each holds for a row: decided here once, as a
// typed cell (plan/cell.h), for the text table, CSV, TSV and JSON alike. A column is one
// entry of the list in columns.cpp: its name, the tables that have it, its cell, and the
// widest text it can take.

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "plan/cell.h"
#include "solve/grid.h"
#include "solve/simulate_row.h"
#include "solve/solve.h"

namespace gxeplan {

// What decides which columns a table has, beyond those every table has.
struct TableShape {
  Solve solve = Solve::power;
  bool simulated = false;       // --simulate
  bool size_simulated = false;  // --simulate-size
  // The parameters the grid has values for: a design's parameter has its column only
  // when it is given, so that a table of the calculator's design keeps its columns.
  std::array<bool, kParamCount> given{};
  // The parameters with more than one value. The text table states a test, tail and level
  // that do not vary in a line above its header, and gives columns to those that do; CSV,
  // TSV and JSON carry all of them in every row.
  std::array<bool, kParamCount> varies{};
  bool text = false;
  // The names of the design's families (the genotype models, the exposure kind, the
  // outcome), the first of each given or its fallback: which parameters the table's
  // designs take. A quantitative outcome's table has its subjects and beta_ge where a
  // binary one has its cases, controls and ROR.
  NameChoice names{};
};

// The shape of a table of the grid.
TableShape shape_of(const Grid& grid, Solve solve, bool simulated, bool text,
                    bool size_simulated = false);

// One row as its columns read it.
struct RowView {
  const DesignRow& row;
  const RowResult& result;
  const RowSimulation& simulation;
  Solve solve;
  const RowSimulation* size = nullptr;  // the design simulated at ROR 1, when it was
};

// A column of a parameter as given (solve/parameters.h), or of a result. Its functions
// take the parameter, which a result's column leaves at its default.
struct Column {
  std::string_view name;
  // Where it stands among the columns: the parameters' columns take their ranks from the
  // parameters' table, the results' from columns.cpp.
  int rank = 0;
  Param param = Param::genotype;
  bool (*shown_fn)(const TableShape& shape, Param p) = nullptr;
  Cell (*cell_fn)(const RowView& view, Param p) = nullptr;
  std::size_t (*width_fn)(const Grid& grid, Solve solve, Param p) = nullptr;
  // Names stand left in the text table, numbers right, each under its header.
  bool left_aligned = false;

  // Whether a table of the shape has the column.
  bool shown(const TableShape& shape) const { return shown_fn(shape, param); }
  Cell cell(const RowView& view) const { return cell_fn(view, param); }
  // The widest text cell the column can hold in a table of the grid, foreseen before any
  // row is solved, so that the text table is aligned as it is written.
  std::size_t text_width(const Grid& grid, Solve solve) const {
    return width_fn(grid, solve, param);
  }
};

// The columns of a table of the shape, in the order they are written.
std::vector<const Column*> columns_of(const TableShape& shape);

}  // namespace gxeplan
