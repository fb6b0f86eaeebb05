#pragma once
// The output formats of a planning table: an aligned text table, CSV, TSV and JSON, all
// with the same columns (table/columns.h), each only writing the cells of a row.

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "plan/columns.h"
#include "plan/json_rows.h"
#include "solve/grid.h"
#include "solve/simulate_row.h"
#include "solve/solve.h"

namespace gxeplan::table {

enum class Format { text, csv, tsv, json };

// "text", "csv", "tsv" or "json"; false for anything else.
bool parse_format(std::string_view name, Format& format);

// The format a file's name asks for by its ending, in any case: .csv, .tsv, .json, and
// text for any other.
Format format_of_file(std::string_view path);

// Writes a table row by row, so that no table is ever held whole. The text table is
// aligned from the grid's values before the first row is solved.
class TableWriter {
 public:
  // simulated adds the columns of --simulate.
  TableWriter(Format format, const Grid& grid, Solve solve, std::ostream& out,
              bool simulated = false);

  void begin();
  void write(const DesignRow& row, const RowResult& result, const RowSimulation& simulation = {});
  void end();

 private:
  void write_text(const RowView& view);
  void write_separated(const RowView& view, char separator);
  void write_json(const RowView& view);
  // One field of the text table, aligned in the column at position n.
  void append_aligned(std::size_t n, std::string_view text);

  Format format_;
  Solve solve_;
  std::ostream& out_;
  std::vector<const Column*> columns_;
  // The text table's line above its header: the test as far as it does not vary.
  std::string test_line_;
  // The width of each column of the text table: its name or its widest cell.
  std::vector<std::size_t> width_;
  // Each column's name as a JSON key, with its colon.
  std::vector<std::string> json_key_;
  std::size_t rows_written_ = 0;
  std::string line_;
  std::string cell_;
};

}  // namespace gxeplan::table
