/*
 * Opens a pseudo-terminal and collects what is written to its program side on a background thread,
 * which appends to received_ under mutex_ and signals arrived_. read_until waits on that signal
 * and returns all the text so far, while drain sends a marker through the terminal to learn that
 * everything written before it has arrived. The destructor stops and joins the thread before
 * closing the descriptors it polls.
 */
#include "tests/support/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace gxeplan::testing_support {

PseudoTerminal::PseudoTerminal(unsigned short columns) {
  screen_fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (screen_fd_ < 0 || grantpt(screen_fd_) != 0 || unlockpt(screen_fd_) != 0) return;
  const char* name = ptsname(screen_fd_);
  if (name == nullptr) return;
  const int program_fd = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (program_fd < 0) return;
  termios mode{};
  tcgetattr(program_fd, &mode);
  // Raw mode turns off output processing, so a "\n" arrives as written and not as "\r\n".
  cfmakeraw(&mode);
  tcsetattr(program_fd, TCSANOW, &mode);
  winsize size{};
  size.ws_col = columns;
  size.ws_row = 24;
  ioctl(program_fd, TIOCSWINSZ, &size);
  stop_fd_ = eventfd(0, EFD_CLOEXEC);
  program_side_ = stop_fd_ >= 0 ? fdopen(program_fd, "w") : nullptr;
  if (program_side_ == nullptr) {
    close(program_fd);
    return;
  }
  // Started last, once both descriptors that receive() polls are set.
  reader_ = std::thread([this] { receive(); });
}

PseudoTerminal::~PseudoTerminal() {
  if (reader_.joinable()) {
    const std::uint64_t one = 1;
    if (write(stop_fd_, &one, sizeof one) < 0) {
      // Nothing else stops the thread; it ends when the screen side is closed below.
    }
    reader_.join();
  }
  if (program_side_ != nullptr) std::fclose(program_side_);
  if (stop_fd_ >= 0) close(stop_fd_);
  if (screen_fd_ >= 0) close(screen_fd_);
}

void PseudoTerminal::receive() {
  for (;;) {
    pollfd ready[2] = {{screen_fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
    if (poll(ready, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // The stop is looked at first, so output still unread at that moment is dropped.
    if ((ready[1].revents & POLLIN) != 0) return;
    // POLLHUP: no program side open just now (a program that had it has ended, the test's
    // own is closed only after this thread): nothing to read, and nothing to wait for.
    if ((ready[0].revents & POLLIN) == 0) return;
    char buffer[4096];
    const ssize_t got = read(screen_fd_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    received_.append(buffer, static_cast<std::size_t>(got));
    arrived_.notify_all();
  }
}

std::string PseudoTerminal::read_until(const std::string& wanted,
                                       std::chrono::milliseconds timeout) {
  return read_until(
      [&wanted](const std::string& text) { return text.find(wanted) != std::string::npos; },
      timeout);
}

std::string PseudoTerminal::read_until(const std::function<bool(const std::string&)>& shown,
                                       std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  // shown runs with mutex_ held, so it must not call back into this object. A timeout still
  // returns the text, which the caller has to check.
  arrived_.wait_for(lock, timeout, [&] { return shown(received_); });
  return received_;
}

// The count makes each marker unique, so one left over from a timed-out call cannot match.
std::string PseudoTerminal::drain(std::chrono::milliseconds timeout) {
  // Bytes no program writes: a NUL, an unlikely word and a count.
  const std::string marker =
      std::string(1, '\0') + "drained-" + std::to_string(++markers_) + std::string(1, '\0');
  std::fwrite(marker.data(), 1, marker.size(), program_side_);
  std::fflush(program_side_);
  read_until(marker, timeout);
  std::lock_guard<std::mutex> lock(mutex_);
  const std::size_t at = received_.find(marker);
  if (at == std::string::npos) return received_;
  // Only the marker goes: with "ab", marker, "cd" received, the call returns "ab" and received_
  // keeps "abcd".
  received_.erase(at, marker.size());
  return received_.substr(0, at);
}

}  // namespace gxeplan::testing_support
