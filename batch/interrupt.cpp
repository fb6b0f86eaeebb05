#include "batch/interrupt.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

namespace gxeplan {
namespace {

// The handler may only touch lock-free atomics and call async-signal-safe functions
// (unlink, sigaction, raise, _exit).
static_assert(std::atomic<int>::is_always_lock_free);

// The first signal's number, 0 while none has come. Every access is sequentially
// consistent: the handler stores it and then reads waiters, a waiter stores waiters and
// then reads it, so that at least one of them sees the other.
std::atomic<int> first_signal{0};
std::atomic<int> waiters{0};

// Every signal whose default action ends the process and that comes from outside it (a
// user, kill, timeout, a terminal, a reader, a limit on CPU time, a timer left by the
// parent): each would leave the temporaries behind. Not the faults that the program's own
// code raises (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT), after which
// going on is unsafe, nor SIGXFSZ, which is ignored instead.
constexpr int kNamedStopSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGPIPE,   SIGQUIT,
                                     SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                                     SIGXCPU, SIGPOLL, SIGPWR};

// The named signals and the real-time ones, which also end a process by default.
sigset_t stop_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kNamedStopSignals) sigaddset(&set, s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&set, s);
  return set;
}

enum SlotState : int { kFree = 0, kFilling = 1, kReady = 2 };

// A handful of files are written at once at most (a table and its chart); PATH_MAX on
// Linux is 4096 including the terminating zero.
constexpr std::size_t kSlots = 16;
constexpr std::size_t kPathCapacity = 4096;

struct TemporarySlot {
  std::atomic<int> state{kFree};
  char path[kPathCapacity] = {};
};

std::array<TemporarySlot, kSlots> temporaries;

void on_signal(int signal_number) {
  int none = 0;
  const bool first = first_signal.compare_exchange_strong(none, signal_number);
  if (first && waiters.load() == 0) return;
  for (TemporarySlot& slot : temporaries) {
    if (slot.state.load(std::memory_order_acquire) == kReady) unlink(slot.path);
  }
  // The first signal, come while the program cannot see the flag: the status an orderly
  // stop would give, 128 + the signal.
  if (first) _exit(128 + signal_number);
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  // Delivered once this handler returns, since the signal is blocked while it runs.
  raise(signal_number);
}

// Whether the signal still has its default action, or this handler: SIG_IGN is the
// caller's choice (nohup, a shell's background job), and another handler belongs to
// whoever set it before main (a profiler's SIGPROF).
bool is_ours_to_take(int signal_number) {
  struct sigaction current {};
  if (sigaction(signal_number, nullptr, &current) != 0) return false;
  if ((current.sa_flags & SA_SIGINFO) != 0) return false;
  return current.sa_handler == SIG_DFL || current.sa_handler == on_signal;
}

}  // namespace

void install_interrupt_handler() {
  struct sigaction action {};
  action.sa_handler = on_signal;
  // One handler at a time: a second signal of another kind waits for the first to finish.
  action.sa_mask = stop_signals();
  action.sa_flags = SA_RESTART;
  for (int s = 1; s < NSIG; ++s) {
    if (sigismember(&action.sa_mask, s) == 1 && is_ours_to_take(s)) sigaction(s, &action, nullptr);
  }
  // A file grown past `ulimit -f` would end the program by SIGXFSZ in the middle of a
  // write, its temporary left behind; ignored, the write fails with EFBIG and is
  // reported as a full disk is.
  if (is_ours_to_take(SIGXFSZ)) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
  }
}

bool interrupted() { return first_signal.load() != 0; }

int interrupted_status() {
  const int s = first_signal.load();
  return s == 0 ? 0 : 128 + s;
}

void clear_interrupt() { first_signal.store(0); }

int register_temporary(const char* path) {
  const std::size_t length = std::strlen(path);
  if (length >= kPathCapacity) return -1;
  for (std::size_t i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (temporaries[i].state.compare_exchange_strong(expected, kFilling)) {
      std::memcpy(temporaries[i].path, path, length + 1);
      temporaries[i].state.store(kReady, std::memory_order_release);
      return static_cast<int>(i);
    }
  }
  return -1;
}

void unregister_temporary(int slot) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= kSlots) return;
  temporaries[static_cast<std::size_t>(slot)].state.store(kFree, std::memory_order_release);
}

InterruptibleWait::InterruptibleWait() { waiters.fetch_add(1); }

InterruptibleWait::~InterruptibleWait() { waiters.fetch_sub(1); }

}  // namespace gxeplan
