#include "batch/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace gxeplan {
namespace {

std::array<bool, 3> closed_at_start{};
bool occupied = false;

}  // namespace

void occupy_standard_descriptors() {
  if (occupied) return;
  occupied = true;
  // In order: open() returns the lowest free number, so the one just found closed.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    closed_at_start[static_cast<std::size_t>(fd)] = true;
    // Where there is no /dev/null (a bare mount namespace), any descriptor holds the
    // number; it is never written, being known closed.
    if (open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) < 0) open("/", O_RDONLY | O_DIRECTORY);
  }
}

bool standard_descriptor_was_closed(int fd) {
  return fd >= 0 && fd <= 2 && closed_at_start[static_cast<std::size_t>(fd)];
}

}  // namespace gxeplan
