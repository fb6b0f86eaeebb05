#pragma once
// The text of gxeplan-table --help.

#include <string_view>

namespace gxeplan::table {

std::string_view help_text();

}  // namespace gxeplan::table
