/*
 * Starts a program with posix_spawn on chosen standard streams and follows it by process id until
 * it is reaped. Both ways of waiting record that the process was collected and how it ended, and
 * the destructor relies on that to decide whether anything is left to kill. Meanwhile a test can
 * look into the program through /proc: it waits for a matching system call, whose arguments can
 * then serve as addresses for text_at. Pipe and Capture supply stream descriptors, opened
 * close-on-exec so that the child receives them only as the copies placed on 0 to 2.
 */
#include "tests/support/spawned_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>

extern char** environ;

namespace gxeplan::testing_support {
namespace {

// Queues an action that the child carries out before the program starts; the test's own
// descriptors stay as they are.
void give(posix_spawn_file_actions_t& actions, int from, int to, int flags) {
  if (from == kClosed) {
    posix_spawn_file_actions_addclose(&actions, to);
  } else if (from == kDevNull) {
    posix_spawn_file_actions_addopen(&actions, to, "/dev/null", flags, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, from, to);
  }
}

// An exit with 3 gives 3, and death by SIGKILL (9) gives 128 + 9 = 137. A program that exits with
// 137 itself gives the same number, so killed_ is kept apart.
int status_of(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

}  // namespace

SpawnedProgram::SpawnedProgram(const std::string& binary, const std::vector<std::string>& args,
                               Streams streams, bool terminal_type) {
  std::vector<std::string> all = {binary};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers aim into the strings of all, which must not change before the spawn.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    // The comparison includes the equals sign, so TERMINFO=... is kept while TERM=... is dropped.
    if (std::strncmp(*e, "TERM=", 5) != 0) env.push_back(*e);
  }
  if (terminal_type) env.push_back("TERM=xterm");
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  give(actions, streams.in, 0, O_RDONLY);
  give(actions, streams.out, 1, O_WRONLY);
  give(actions, streams.err, 2, O_WRONLY);
  // The dispositions a shell gives a program it starts in the foreground, whatever the
  // test runner set (a runner started in the background ignores SIGINT and SIGQUIT).
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigfillset(&defaults);
  // The actions of SIGKILL and SIGSTOP cannot be changed, so neither belongs in a set to be reset.
  sigdelset(&defaults, SIGKILL);
  sigdelset(&defaults, SIGSTOP);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // Blocking is inherited separately from ignoring: without an empty mask, a signal blocked in the
  // test's thread would stay pending in the program.
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  if (posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) {
    // Makes started() false and leaves the destructor nothing to kill.
    pid_ = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
}

SpawnedProgram::~SpawnedProgram() {
  // Once reaped, the process id may be given to another process, so it must not be signalled
  // again.
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    wait();
  }
}

void SpawnedProgram::signal(int signal_number) const { kill(pid_, signal_number); }

void SpawnedProgram::interrupt() const { signal(SIGINT); }

int SpawnedProgram::wait() {
  int raw = 0;
  while (waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  killed_ = WIFSIGNALED(raw);
  return status_of(raw);
}

std::optional<int> SpawnedProgram::wait_for(std::chrono::milliseconds timeout) {
  // A descriptor that becomes readable when the program ends, so that the wait takes no
  // turns of looking; without one (a kernel before 5.3), a look every 10 ms.
  const int ends = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int raw = 0;
    // Looking before the deadline is checked means that a program already ended is reported even
    // with a timeout of zero.
    const pid_t done = waitpid(pid_, &raw, WNOHANG);
    if (done == pid_) {
      reaped_ = true;
      killed_ = WIFSIGNALED(raw);
      if (ends >= 0) close(ends);
      return status_of(raw);
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      if (ends >= 0) close(ends);
      kill(pid_, SIGKILL);
      // Collects the killed process so that no zombie remains; its status is dropped, but killed_
      // is still set from it.
      wait();
      return std::nullopt;
    }
    if (ends >= 0) {
      pollfd ended{ends, POLLIN, 0};
      // The result is not needed: after an end, a timeout or an interruption alike, the next turn
      // asks waitpid and the clock again.
      poll(&ended, 1, static_cast<int>(left.count()));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
}

namespace {

// The call that /proc/PID/syscall shows, or nothing while the program runs ("running") or
// cannot be seen.
std::optional<SpawnedProgram::SystemCall> system_call_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  SpawnedProgram::SystemCall call;
  if (!(in >> call.number)) return std::nullopt;
  for (unsigned long& argument : call.arguments) {
    std::string hex;
    if (!(in >> hex)) return std::nullopt;
    argument = std::stoul(hex, nullptr, 16);
  }
  return call;
}

}  // namespace

bool SpawnedProgram::system_calls_visible() const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/syscall");
  std::string first;
  // Any first word will do, "running" included, so the answer does not depend on what the program
  // is doing.
  return static_cast<bool>(in >> first);
}

std::string SpawnedProgram::text_at(unsigned long address) const {
  const int memory = open(("/proc/" + std::to_string(pid_) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
  if (memory < 0) return "";
  char text[4096] = {};
  // Offsets in this file are the program's virtual addresses. One byte of the zeroed buffer is
  // left unread, so the text always ends, after at most 4095 characters.
  const ssize_t got = pread(memory, text, sizeof text - 1, static_cast<off_t>(address));
  close(memory);
  return got > 0 ? std::string(text) : std::string();
}

bool SpawnedProgram::wait_until_blocked_in(const std::function<bool(const SystemCall&)>& matches,
                                           std::chrono::milliseconds patience) const {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    // Shown only while the program sleeps in the call, never while it runs.
    const auto call = system_call_of(pid_);
    if (call && matches(*call)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Nothing announces that a program has gone to sleep: a look every millisecond.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

Pipe::Pipe() {
  if (pipe2(ends_, O_CLOEXEC) != 0) ends_[0] = ends_[1] = -1;
}

Pipe::~Pipe() {
  close_reader();
  close_writer();
}

int Pipe::waiting() const {
  int bytes = 0;
  return ioctl(ends_[0], FIONREAD, &bytes) == 0 ? bytes : -1;
}

// The test must close its own writer first, or the read never sees the end and this loop waits for
// ever.
std::string Pipe::read_all() {
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(ends_[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

void Pipe::close_end(int n) {
  if (ends_[n] >= 0) close(ends_[n]);
  // Lets the destructor follow an explicit close without closing a number that may since have been
  // reused.
  ends_[n] = -1;
}

// path_ is declared before fd_ and so is initialised first; open must use it, as the parameter has
// been moved from.
Capture::Capture(std::string path, bool append)
    : path_(std::move(path)),
      fd_(open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC),
               0644)) {}

Capture::~Capture() {
  if (fd_ >= 0) close(fd_);
}

// Opens the file afresh, so reading does not move the offset that fd_ shares with the program's
// copy.
std::string Capture::text() const {
  std::ifstream in(path_, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace gxeplan::testing_support
