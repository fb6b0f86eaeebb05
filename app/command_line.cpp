/*
 * Maps the argument list to one of three outcomes and returns the exit status. Without arguments
 * the streams go to run_program, whose status is passed on. A lone --help or --version prints to
 * out, and a failed print ends in report_lost_output; anything else is named on err.
 */
#include "app/command_line.h"

#include <cerrno>
#include <ostream>
#include <string_view>

#include "app/program.h"
#include "gxeplan/version.h"

namespace gxeplan {
namespace {

constexpr std::string_view kHelp =
    "Usage: gxeplan [--help | --version]\n"
    "\n"
    "Plans case-control studies of gene-environment interaction: the power of the\n"
    "interaction test for a given number of cases, or the numbers of cases and controls\n"
    "needed for a target power. gxeplan-table plans whole grids of designs at once.\n"
    "\n"
    "gxeplan takes no other arguments. It asks its questions on the terminal, one per\n"
    "line, and reads the answers from standard input, so the answers can also be piped\n"
    "in or read from a file:  gxeplan < answers.txt\n"
    "The answer to the another-calculation question goes in apostrophes: 'y' or 'n'.\n"
    "\n"
    "Exit status:\n"
    "  0  after \"Stop - Program terminated.\"\n"
    "  1  an answer could not be read, or the input ended (diagnostic on standard error),\n"
    "     or standard output could not be written\n"
    "  2  the command line could not be used\n";

}  // namespace

int run_command_line(int argc, const char* const* argv, std::istream& in, std::ostream& out,
                     std::ostream& err) {
  // argc may be 0 when the caller passes an empty list, so this test must come before argv[1] is
  // read.
  if (argc <= 1) return run_program(in, out, err);
  const std::string_view arg = argv[1];
  // errno is the reason a write under the stream failed, as in the dialogue.
  if (argc == 2 && arg == "--help") {
    // Cleared so that an older error is not reported as the reason.
    errno = 0;
    // Flushed here, since a buffered write could otherwise fail after the status is chosen.
    out << kHelp << std::flush;
    return out ? 0 : report_lost_output(err, errno);
  }
  if (argc == 2 && arg == "--version") {
    errno = 0;
    out << "gxeplan " << kVersion << '\n' << std::flush;
    return out ? 0 : report_lost_output(err, errno);
  }
  // A known option gets here only when argc is above 2, so argv[2] exists: "--help x" names x.
  const std::string_view bad = (arg == "--help" || arg == "--version") ? argv[2] : arg;
  err << "gxeplan: unknown argument '" << bad << "' (usage: gxeplan [--help | --version])\n"
      << std::flush;
  return kUsageStatus;
}

}  // namespace gxeplan
