#pragma once
// A pseudo-terminal for tests of output meant for a terminal: the program side is a
// FILE* on which isatty() holds, and the test reads what reached the screen side.

#include <chrono>
#include <cstdio>
#include <string>

namespace gxeplan::testing_support {

class PseudoTerminal {
 public:
  // Raw mode, so that the terminal passes every byte through unchanged.
  explicit PseudoTerminal(unsigned short columns = 80);
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool ok() const { return program_side_ != nullptr; }
  std::FILE* program_side() const { return program_side_; }

  // Everything written so far, waiting up to timeout for text to contain wanted.
  std::string read_until(const std::string& wanted, std::chrono::milliseconds timeout);
  // Everything written so far.
  std::string read_available();

 private:
  int screen_fd_ = -1;
  std::FILE* program_side_ = nullptr;
  std::string received_;
};

}  // namespace gxeplan::testing_support
