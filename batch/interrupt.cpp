#include "batch/interrupt.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

namespace gxeplan {
namespace {

// The handler may only touch lock-free atomics and call async-signal-safe functions
// (unlink, sigaction, raise).
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

std::atomic<bool> interrupt_flag{false};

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

void on_interrupt(int signal_number) {
  if (!interrupt_flag.exchange(true)) return;
  for (TemporarySlot& slot : temporaries) {
    if (slot.state.load(std::memory_order_acquire) == kReady) unlink(slot.path);
  }
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  // Delivered once this handler returns, since SIGINT is blocked while it runs.
  raise(signal_number);
}

}  // namespace

void install_interrupt_handler() {
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
}

bool interrupted() { return interrupt_flag.load(); }

void clear_interrupt() { interrupt_flag.store(false); }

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

}  // namespace gxeplan
