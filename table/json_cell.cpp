#include "table/json_cell.h"

#include <charconv>
#include <nlohmann/json.hpp>

namespace gxeplan::table {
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

}  // namespace gxeplan::table
