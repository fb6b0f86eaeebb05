#pragma once
// The output formats of a planning table: an aligned text table, CSV, TSV and JSON, all
// with the same columns.

#include <array>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "solve/grid.h"
#include "solve/simulate_row.h"
#include "solve/solve.h"

namespace gxeplan::table {

enum class Format { text, csv, tsv, json };

// "text", "csv", "tsv" or "json"; false for anything else.
bool parse_format(std::string_view name, Format& format);

inline constexpr std::size_t kColumnCount = 12;
inline constexpr std::array<std::string_view, kColumnCount> kColumns = {
    "k",      "probg",     "c",     "or_e",  "or_g",   "ror",
    "ncases", "ncontrols", "total", "power", "sparse", "status"};

// The columns of --simulate, placed before status.
inline constexpr std::size_t kSimulationColumnCount = 2;
inline constexpr std::array<std::string_view, kSimulationColumnCount> kSimulationColumns = {
    "sim_power", "sim_se"};

// The power as the calculator writes it: rounded half up on its exact value to five
// decimals, with no digit before the point below 1 (".80000", "1.00000").
std::string calculator_power(double power);

// Writes a table row by row, so that no table is ever held whole. The text table is
// aligned from the grid's values before the first row is solved.
class TableWriter {
 public:
  // simulated adds the columns of kSimulationColumns.
  TableWriter(Format format, const Grid& grid, Solve solve, std::ostream& out,
              bool simulated = false);

  void begin();
  void write(const DesignRow& row, const RowResult& result, const RowSimulation& simulation = {});
  void end();

 private:
  static constexpr std::size_t kAllColumns = kColumnCount + kSimulationColumnCount;
  using Cells = std::array<std::string, kAllColumns>;
  // The fields of a row; a result a row does not have is empty.
  Cells cells(const DesignRow& row, const RowResult& result, const RowSimulation& simulation) const;
  Cells header() const;
  void write_json(const DesignRow& row, const RowResult& result, const RowSimulation& simulation);
  void write_separated(const Cells& cells, char separator);
  void write_aligned(const Cells& cells);
  void measure(const Grid& grid);

  Format format_;
  Solve solve_;
  std::ostream& out_;
  bool simulated_;
  // The cells of Cells in the order they are written.
  std::vector<std::size_t> order_;
  std::array<std::size_t, kAllColumns> width_{};
  std::size_t rows_written_ = 0;
  std::string line_;
};

}  // namespace gxeplan::table
