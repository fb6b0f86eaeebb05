#pragma once
// The planning-table program as one function over its arguments and its streams.

#include <cstdio>
#include <iosfwd>

#include "batch/progress.h"

namespace gxeplan::table {

// Exit status of options that cannot be used; nothing is then written to out.
inline constexpr int kUsageStatus = 2;
// Exit status when the table, the chart or the output file could not be written.
inline constexpr int kWriteStatus = 1;
// Exit status when the memory ran out (a list of millions of values under a limit): a
// failure of the run, as a write's is, with no file left behind.
inline constexpr int kOutOfMemoryStatus = 1;

// Where a long run may show its progress.
struct Terminal {
  // The stream of the progress bar, standard error in the program; drawn only when it is
  // a terminal. None when null.
  std::FILE* progress = nullptr;
  // out goes to a terminal, presumably the bar's: the bar then makes way while rows of
  // the table are written.
  bool out_is_terminal = false;
  // When the bar appears and how often it is redrawn; a test shows it at once.
  ProgressTiming timing{};
};

// Reads the options, writes the table to out (or to --output), the chart to --plot, and a
// message to err. Returns the exit status: 0 once everything is written, kUsageStatus for
// bad options, kWriteStatus when a write fails, 128 + the signal after Ctrl-C (130),
// SIGTERM, SIGHUP, SIGPIPE or another stop signal (batch/interrupt.h). On any status but 0
// no file named by the options is left behind. The caller installs the signal handler.
int run_table(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
              const Terminal& terminal = {});

}  // namespace gxeplan::table
