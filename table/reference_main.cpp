// gxeplan-reference: the texts the build writes from the tables of parameters, settings and
// tests, so that no face types them again: the entries of gxeplan-table's manual, and the R
// package's functions and the argument entries of their help page.
//
//   gxeplan-reference manual TEMPLATE OUT  the manual, its %PARAMETER_ENTRIES% and
//                                          %TEST_ENTRIES% filled in, written to OUT
//   gxeplan-reference r-functions       R code of gxe_power() and the other solves
//   gxeplan-reference rd TEMPLATE       the help page, its %USAGE% and %ARGUMENTS% filled in
//
// Run by the build (the manual) and by tools/r-package; not installed.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "table/reference.h"

namespace {

int usage() {
  std::cerr << "usage: gxeplan-reference manual TEMPLATE OUT | r-functions | rd TEMPLATE\n";
  return 2;
}

bool read_file(const char* path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string_view verb = argv[1];
  std::string text;
  if (verb == "r-functions" && argc == 2) {
    std::cout << gxeplan::table::r_functions();
  } else if (verb == "manual" && argc == 4) {
    if (!read_file(argv[2], text)) {
      std::cerr << "gxeplan-reference: cannot read " << argv[2] << "\n";
      return 1;
    }
    std::ofstream out(argv[3], std::ios::binary);
    out << gxeplan::table::filled_manual(text);
    out.close();
    if (!out) {
      std::cerr << "gxeplan-reference: cannot write " << argv[3] << "\n";
      return 1;
    }
  } else if (verb == "rd" && argc == 3) {
    if (!read_file(argv[2], text)) {
      std::cerr << "gxeplan-reference: cannot read " << argv[2] << "\n";
      return 1;
    }
    std::cout << gxeplan::table::filled_rd(text);
  } else {
    return usage();
  }
  std::cout.flush();
  return std::cout ? 0 : 1;
}
