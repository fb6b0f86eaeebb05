#pragma once
// gxeplan-table run in process on its arguments, its streams captured: how the tests of its
// options, messages and tables run it without spawning the built program.

#include <sstream>
#include <string>
#include <vector>

#include "table/run_table.h"

namespace gxeplan::table {

struct TableOutcome {
  int status;
  std::string out;
  std::string err;
};

// args without the program's name.
inline TableOutcome run_in_process(const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"gxeplan-table"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out;
  std::ostringstream err;
  const int status = run_table(static_cast<int>(argv.size()), argv.data(), out, err);
  return {status, out.str(), err.str()};
}

}  // namespace gxeplan::table
