#include <iostream>

#include "table/run_table.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  return gxeplan::table::run_table(argc, argv, std::cout, std::cerr);
}
