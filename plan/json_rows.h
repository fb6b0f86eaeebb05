#pragma once
// A plan's rows as JSON writes them: one array, one object per row on its own line, the
// columns' names as keys. The planning tool's --format json and the page's JSON download
// both write through these, so that the two are the same bytes.

#include <string>
#include <string_view>
#include <vector>

#include "plan/cell.h"
#include "plan/columns.h"

namespace gxeplan {

// What stands before the first object, between two, and after the last (or after none).
inline constexpr std::string_view kJsonStart = "[\n";
inline constexpr std::string_view kJsonBetween = ",\n";
inline constexpr std::string_view kJsonEnd = "\n]\n";
inline constexpr std::string_view kJsonEmptyEnd = "]\n";

// A field as JSON writes it: a real as the shortest text that reads back to it, with ".0"
// after a whole number, an integer as an integer, a text quoted and escaped.
void append_json(const Cell& cell, std::string& line);

// The keys of the columns, each quoted and followed by its colon.
std::vector<std::string> json_keys(const std::vector<const Column*>& columns);

// The row's object, "{...}", its cells under the keys.
void append_json_object(const std::vector<const Column*>& columns,
                        const std::vector<std::string>& keys, const RowView& view,
                        std::string& line);

}  // namespace gxeplan
