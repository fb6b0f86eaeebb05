#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "plan/result_column.h"

#include <algorithm>

namespace gxeplan {
namespace {

// Rows a column has room for before any comes: a plan may have ten million, whose room
// taken at once, at 25 bytes a cell, would be some 4 GB before its first row (and for
// nothing when it is stopped there); past these the columns grow as the rows come.
constexpr std::size_t kFirstRoomRows = 4096;

}  // namespace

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

PlanResults empty_results(const std::vector<const Column*>& columns, std::size_t rows) {
  PlanResults results;
  results.columns.resize(columns.size());
  const std::size_t room = std::min(rows, kFirstRoomRows);
  for (std::size_t n = 0; n < columns.size(); ++n) {
    results.columns[n].name = columns[n]->name;
    results.columns[n].values.reserve(room);
    results.columns[n].texts.reserve(room);
    results.columns[n].present.reserve(room);
  }
  return results;
}

}  // namespace gxeplan
