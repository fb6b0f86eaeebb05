#include <iostream>

#include "app/program.h"

int main() {
  std::ios::sync_with_stdio(false);
  return gxeplan::run_program(std::cin, std::cout, std::cerr);
}
