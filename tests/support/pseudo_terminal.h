#pragma once
// A pseudo-terminal for tests of output meant for a terminal: the program side is a
// FILE* on which isatty() holds, and the test reads what reached the screen side. A thread
// of its own reads the screen side all the time, so that a terminal the test is not
// looking at never fills: a program writing its bar to a full terminal would wait there
// for ever, and a test waiting for the program with it.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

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

  // Everything received so far, waiting up to timeout for it to contain wanted.
  std::string read_until(const std::string& wanted, std::chrono::milliseconds timeout);
  // The same, until shown(everything received so far) holds.
  std::string read_until(const std::function<bool(const std::string&)>& shown,
                         std::chrono::milliseconds timeout);
  // Everything written to the program side before this call, none missing: a marker is
  // written after it there, on the program side, and awaited on the screen side (it is
  // not returned). Only what a program wrote before (a program that has ended, or a
  // Progress finished) is sure to be in it.
  std::string drain(std::chrono::milliseconds timeout);

 private:
  void receive();

  int screen_fd_ = -1;
  int stop_fd_ = -1;  // written to end the reading thread
  std::FILE* program_side_ = nullptr;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::string received_;  // guarded by mutex_
  int markers_ = 0;
  std::thread reader_;
};

}  // namespace gxeplan::testing_support
