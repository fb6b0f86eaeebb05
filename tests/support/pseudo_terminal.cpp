#include "tests/support/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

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
  cfmakeraw(&mode);
  tcsetattr(program_fd, TCSANOW, &mode);
  winsize size{};
  size.ws_col = columns;
  size.ws_row = 24;
  ioctl(program_fd, TIOCSWINSZ, &size);
  program_side_ = fdopen(program_fd, "w");
  if (program_side_ == nullptr) close(program_fd);
}

PseudoTerminal::~PseudoTerminal() {
  if (program_side_ != nullptr) std::fclose(program_side_);
  if (screen_fd_ >= 0) close(screen_fd_);
}

std::string PseudoTerminal::read_until(const std::string& wanted,
                                       std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (received_.find(wanted) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd ready{screen_fd_, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[4096];
    const ssize_t got = read(screen_fd_, buffer, sizeof buffer);
    if (got <= 0) break;
    received_.append(buffer, static_cast<std::size_t>(got));
  }
  return received_;
}

std::string PseudoTerminal::read_available() {
  for (;;) {
    pollfd ready{screen_fd_, POLLIN, 0};
    if (poll(&ready, 1, 0) <= 0) break;
    char buffer[4096];
    const ssize_t got = read(screen_fd_, buffer, sizeof buffer);
    if (got <= 0) break;
    received_.append(buffer, static_cast<std::size_t>(got));
  }
  return received_;
}

}  // namespace gxeplan::testing_support
