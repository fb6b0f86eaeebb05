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

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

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

}  // namespace

void install_interrupt_handler() {
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  // One handler at a time: a second signal of another kind waits for the first to finish.
  for (const int s : kStopSignals) sigaddset(&action.sa_mask, s);
  action.sa_flags = SA_RESTART;
  for (const int s : kStopSignals) {
    struct sigaction current {};
    if (sigaction(s, nullptr, &current) != 0) continue;
    if (current.sa_handler == SIG_IGN) continue;
    sigaction(s, &action, nullptr);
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
