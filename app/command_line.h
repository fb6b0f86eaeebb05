#pragma once
// The program's command-line face: --help, --version, and a usage error for anything else.
// Without arguments the calculator runs on the given streams.

#include <iosfwd>

namespace gxeplan {

// Exit status of a command line that cannot be used.
inline constexpr int kUsageStatus = 2;

int run_command_line(int argc, const char* const* argv, std::istream& in, std::ostream& out,
                     std::ostream& err);

}  // namespace gxeplan
