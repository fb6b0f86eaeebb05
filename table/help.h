#pragma once
// The text of gxeplan-table --help.

#include <string>
#include <string_view>

namespace gxeplan::table {

std::string_view help_text();
// The synopsis the help begins with: how the options go together.
std::string usage_text();

}  // namespace gxeplan::table
