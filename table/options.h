#pragma once
// The command line of gxeplan-table read into the plan of one run, or into what answers
// it instead: the help, the version, or the reason the options cannot be used.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plan/plan_chart.h"
#include "plan/plan_options.h"
#include "solve/critical_value.h"
#include "solve/grid.h"
#include "solve/solve.h"
#include "table/format.h"

namespace gxeplan::table {

inline constexpr std::string_view kProgram = "gxeplan-table";
// Everything a run needs, every value checked: the plan (the grid, the solve, the
// simulation) and how it is written.
struct TablePlan : Plan {
  Format format = Format::text;
  std::optional<std::string> output;  // --output; standard output without it
  std::optional<std::string> plot;    // --plot
  unsigned threads = 0;               // 0: one per core
  // The chart of --plot, with no point yet: its axes and curves, and what it states
  // beside the grid (the test, and the target power of --power beside --ncases and --ror).
  std::optional<TableChart> chart;
};

struct CommandLine {
  enum class Action {
    run,     // the plan is ready
    print,   // text goes to standard output, and nothing more is done (--help, --version)
    refuse,  // text says why the options cannot be used
    usage,   // text goes to standard error as it is: the usage, for no argument at all
  };
  Action action = Action::refuse;
  TablePlan plan;
  std::string text;
  // Said on standard error before a run that goes ahead (a one-sided test pointing away
  // from the interaction given).
  std::vector<std::string> notes;
};

// Reads the options. No file is opened here: the files of a run are RunOutputs's
// (table/outputs.h).
CommandLine read_command_line(int argc, const char* const* argv);

}  // namespace gxeplan::table
