// libFuzzer target: arbitrary bytes as the standard input of the whole program.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "app/program.h"
#include "tests/support/output_checks.h"

// Runs the program in memory on string streams, then passes its status and both outputs to
// check_run, where a non-empty answer means failure.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The explicit size keeps embedded zero bytes.
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out;
  std::ostringstream err;
  const int status = gxeplan::run_program(in, out, err);
  const std::string problem = gxeplan::check_run(status, out.str(), err.str());
  if (!problem.empty()) {
    std::fprintf(stderr, "unsound run: %s\n", problem.c_str());
    // libFuzzer saves the input only on a crash, so a plain return would lose it.
    std::abort();
  }
  return 0;
}
