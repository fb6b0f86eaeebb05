#pragma once
// A built program run as a user runs it, for tests of what it does with its standard
// streams and with signals: each of descriptors 0 to 2 is /dev/null, a descriptor of the
// test's, or closed; every signal has its default action, whatever the test runner's
// were; and the test may signal the program and bound its wait for it.

#include <sys/types.h>

#include <chrono>
#include <functional>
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
  // After a wait: whether a signal ended the program, rather than its own exit (with
  // 128 + the signal, after an orderly stop).
  bool killed_by_a_signal() const { return killed_; }
  // The same, or nothing when the program is still running after timeout; it is then
  // killed, so that a test of a hang fails rather than hangs.
  std::optional<int> wait_for(std::chrono::milliseconds timeout);

  // A system call that the program's main thread sleeps in, as /proc/PID/syscall shows.
  struct SystemCall {
    long number = -1;
    unsigned long arguments[6] = {};
  };
  // Whether the main thread sleeps in a call that matches, waiting until it does; false
  // once patience has passed without it. Nothing else shows a program that waits in a
  // call that does not return.
  bool wait_until_blocked_in(const std::function<bool(const SystemCall&)>& matches,
                             std::chrono::milliseconds patience) const;
  // The text at address in the program's memory (a path given to a call), through
  // /proc/PID/mem; empty when it cannot be read.
  std::string text_at(unsigned long address) const;
  // Whether /proc/PID/syscall can be read here (it needs the right to trace the program).
  bool system_calls_visible() const;

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  bool killed_ = false;
};

// A pipe for a program's standard stream, read or left full by the test.
class Pipe {
 public:
  Pipe();
  ~Pipe();
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  bool ok() const { return ends_[0] >= 0; }
  int reader() const { return ends_[0]; }
  int writer() const { return ends_[1]; }
  void close_reader() { close_end(0); }
  void close_writer() { close_end(1); }
  // Bytes written and not yet read.
  int waiting() const;
  // Everything until the last writer closes its end.
  std::string read_all();

 private:
  void close_end(int n);
  int ends_[2];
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
