#pragma once
// A built program run as a user runs it, for tests of what it does with its standard
// streams and with signals: each of descriptors 0 to 2 is /dev/null, a descriptor of the
// test's, or closed, and the test may signal the program and bound its wait for it.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace gxeplan::testing_support {

// For Streams: /dev/null, or no descriptor at all.
inline constexpr int kDevNull = -1;
inline constexpr int kClosed = -2;

struct Streams {
  int in = kDevNull;
  int out = kDevNull;
  int err = kDevNull;
};

class SpawnedProgram {
 public:
  // TERM is left out of the environment (a test runner may declare a dumb terminal), or
  // set to xterm with terminal_type.
  SpawnedProgram(const std::string& binary, const std::vector<std::string>& args,
                 Streams streams = {}, bool terminal_type = false);
  ~SpawnedProgram();  // kills a program still running
  SpawnedProgram(const SpawnedProgram&) = delete;
  SpawnedProgram& operator=(const SpawnedProgram&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  void signal(int signal_number) const;
  void interrupt() const;  // SIGINT

  // The exit status, or 128 + the signal that ended the program.
  int wait();
  // The same, or nothing when the program is still running after timeout; it is then
  // killed, so that a test of a hang fails rather than hangs.
  std::optional<int> wait_for(std::chrono::milliseconds timeout);

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
};

// A file in a folder that the program writes to as one of its streams, read back after
// the run.
class Capture {
 public:
  explicit Capture(std::string path, bool append = false);
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  int fd() const { return fd_; }
  std::string text() const;

 private:
  std::string path_;
  int fd_;
};

}  // namespace gxeplan::testing_support
