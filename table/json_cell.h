#pragma once
// A field of a planning table (plan/cell.h) as JSON writes it.

#include <string>

#include "plan/cell.h"

namespace gxeplan::table {

void append_json(const Cell& cell, std::string& line);

}  // namespace gxeplan::table
