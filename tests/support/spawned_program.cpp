#include "tests/support/spawned_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace gxeplan::testing_support {
namespace {

void give(posix_spawn_file_actions_t& actions, int from, int to, int flags) {
  if (from == kClosed) {
    posix_spawn_file_actions_addclose(&actions, to);
  } else if (from == kDevNull) {
    posix_spawn_file_actions_addopen(&actions, to, "/dev/null", flags, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, from, to);
  }
}

int status_of(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

}  // namespace

SpawnedProgram::SpawnedProgram(const std::string& binary, const std::vector<std::string>& args,
                               Streams streams, bool terminal_type) {
  std::vector<std::string> all = {binary};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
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
  // The dispositions a shell gives a program it starts, whatever the test runner set.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, s);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  if (posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) {
    pid_ = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
}

SpawnedProgram::~SpawnedProgram() {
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
  return status_of(raw);
}

std::optional<int> SpawnedProgram::wait_for(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int raw = 0;
    const pid_t done = waitpid(pid_, &raw, WNOHANG);
    if (done == pid_) {
      reaped_ = true;
      return status_of(raw);
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      wait();
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

Capture::Capture(std::string path, bool append)
    : path_(std::move(path)),
      fd_(open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC),
               0644)) {}

Capture::~Capture() {
  if (fd_ >= 0) close(fd_);
}

std::string Capture::text() const {
  std::ifstream in(path_, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace gxeplan::testing_support
