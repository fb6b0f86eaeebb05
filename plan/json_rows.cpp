#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "plan/json_rows.h"

#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>

namespace gxeplan {
namespace {

void append_integer(std::int64_t n, std::string& line) {
  char buffer[24];
  const std::to_chars_result w = std::to_chars(buffer, buffer + sizeof buffer, n);
  line.append(buffer, w.ptr);
}

}  // namespace

// nlohmann writes a real as the shortest text that reads back to it, with ".0" after a
// whole number, so that a reader sees a real; an integer cell stays a JSON integer.
void append_json(const Cell& cell, std::string& line) {
  switch (cell.kind) {
    case Cell::Kind::absent:
      line += "null";
      return;
    case Cell::Kind::integer:
      append_integer(cell.integer, line);
      return;
    case Cell::Kind::real:
      line += nlohmann::json(cell.real).dump();
      return;
    case Cell::Kind::text:
      line += nlohmann::json(cell.text).dump();
      return;
    case Cell::Kind::boolean:
      line += cell.boolean ? "true" : "false";
      return;
  }
}

std::vector<std::string> json_keys(const std::vector<const Column*>& columns) {
  std::vector<std::string> keys;
  for (const Column* column : columns) keys.push_back(nlohmann::json(column->name).dump() + ':');
  return keys;
}

void append_json_object(const std::vector<const Column*>& columns,
                        const std::vector<std::string>& keys, const RowView& view,
                        std::string& line) {
  line.push_back('{');
  for (std::size_t n = 0; n < columns.size(); ++n) {
    if (n > 0) line.push_back(',');
    line += keys[n];
    append_json(columns[n]->cell(view), line);
  }
  line.push_back('}');
}

}  // namespace gxeplan
