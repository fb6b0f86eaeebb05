/*
 * Waits until a folder holds exactly the wanted number of entries, using inotify to know when to
 * count again. The events themselves are discarded, since each wake-up leads to a fresh count. A
 * false result can also mean that inotify could not be set up.
 */
#include "tests/support/folder_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace gxeplan::testing_support {
namespace {

std::size_t names_in(const std::string& folder) {
  std::error_code error;
  std::size_t count = 0;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    ++count;
  }
  return count;
}

}  // namespace

bool wait_for_names(const std::string& folder, std::size_t count,
                    std::chrono::milliseconds patience) {
  const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (watch < 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  bool there = false;
  // Watched before the first count, so that no change falls between the two.
  if (inotify_add_watch(watch, folder.c_str(),
                        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO) >= 0) {
    for (;;) {
      if (names_in(folder) == count) {
        there = true;
        break;
      }
      // Worked out anew each round, so a stream of events cannot stretch the wait past the
      // deadline.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd ready{watch, POLLIN, 0};
      if (poll(&ready, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
      alignas(inotify_event) char events[4096];
      // Empties the queue, or the next poll would return at once; the non-blocking descriptor ends
      // the loop when nothing is left.
      while (read(watch, events, sizeof events) > 0) {
      }
    }
  }
  close(watch);
  return there;
}

}  // namespace gxeplan::testing_support
