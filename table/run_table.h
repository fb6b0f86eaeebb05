#pragma once
// The planning-table program as one function over its arguments and two streams.

#include <iosfwd>

namespace gxeplan::table {

// Exit status of options that cannot be used; nothing is then written to out.
inline constexpr int kUsageStatus = 2;
// Exit status when the table could not be written to out.
inline constexpr int kWriteStatus = 1;

// Reads the options, writes the table to out, or a message to err. Returns the exit
// status: 0 once the table is written, kUsageStatus for bad options, kWriteStatus when
// out fails.
int run_table(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace gxeplan::table
