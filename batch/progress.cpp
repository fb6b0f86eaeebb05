#include "batch/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace gxeplan {
namespace {

constexpr std::size_t kDefaultColumns = 80;
// ECMA-48 "erase in line" from the cursor to the end, which every terminal but a dumb
// one knows; a dumb terminal gets no bar.
constexpr const char* kEraseToEnd = "\033[K";

bool draws_on(std::FILE* out) {
  if (out == nullptr || isatty(fileno(out)) != 1) return false;
  const char* term = std::getenv("TERM");
  return term == nullptr || std::strcmp(term, "dumb") != 0;
}
constexpr std::size_t kBarCells = 30;
constexpr std::size_t kSmallestBar = 10;

std::size_t terminal_columns(std::FILE* out) {
  struct winsize size {};
  if (ioctl(fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return kDefaultColumns;
}

std::string clock_text(double seconds) {
  const long whole = std::lround(seconds);
  const long hours = whole / 3600;
  const long minutes = whole / 60 % 60;
  const long secs = whole % 60;
  char text[32];
  if (hours > 0) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", hours, minutes, secs);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", minutes, secs);
  }
  return text;
}

std::string rate_text(double rate, const std::string& unit) {
  char text[32];
  if (rate >= 10.0) {
    std::snprintf(text, sizeof text, "%.0f", rate);
  } else if (rate >= 1.0) {
    std::snprintf(text, sizeof text, "%.1f", rate);
  } else {
    std::snprintf(text, sizeof text, "%.2f", rate);
  }
  return text + (" " + unit + "/s");
}

}  // namespace

std::string progress_line(std::size_t done, std::size_t total, double seconds, std::size_t width,
                          std::string_view unit_name) {
  const std::string unit(unit_name);
  if (done > total) done = total;
  const double fraction = total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
  // The count done takes as many columns as the total, so that the line keeps its length
  // as the count grows.
  const int digits = std::snprintf(nullptr, 0, "%zu", total);
  char counts[80];
  std::snprintf(counts, sizeof counts, "%*zu/%zu", digits, done, total);
  char percent[8];
  std::snprintf(percent, sizeof percent, " %3d%%", static_cast<int>(std::floor(fraction * 100.0)));

  // Beyond a day the estimate means nothing, and its clock text would only grow.
  constexpr double kLongestEstimate = 86400.0;
  std::string speed = "-- " + unit + "/s  --:-- left";
  if (done > 0 && seconds > 0.0) {
    const double rate = static_cast<double>(done) / seconds;
    const double left = static_cast<double>(total - done) / rate;
    speed = rate_text(rate, unit) + "  " + (left < kLongestEstimate ? clock_text(left) : "--:--") +
            " left";
  }

  const std::string head = counts + (" " + unit) + percent;
  const std::string tail = "  " + speed;
  // The last column stays free: writing into it makes some terminals wrap.
  const std::size_t room = width > 0 ? width - 1 : 0;
  const std::size_t fixed = head.size() + tail.size() + 3;  // " [" and "]"
  std::size_t cells = 0;
  if (room > fixed + kSmallestBar) cells = room - fixed < kBarCells ? room - fixed : kBarCells;

  std::string line = head;
  if (cells > 0) {
    const auto filled = static_cast<std::size_t>(std::floor(fraction * static_cast<double>(cells)));
    line += " [" + std::string(filled, '#') + std::string(cells - filled, '.') + "]";
  }
  line += tail;
  if (line.size() > room) line.resize(room);
  return line;
}

Progress::Progress(std::size_t total, std::FILE* out, ProgressTiming timing, std::string_view unit,
                   TurnObserver turn_observer)
    : total_(total),
      out_(out),
      unit_(unit),
      timing_(timing),
      turn_observer_(std::move(turn_observer)),
      start_(std::chrono::steady_clock::now()) {
  if (!draws_on(out_)) return;
  if (timing_.show_after.count() <= 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    draw_locked();
  }
  ticker_ = std::thread([this] { tick(); });
}

Progress::~Progress() { finish(); }

void Progress::advance(std::size_t units) { done_.fetch_add(units); }

void Progress::tick() {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto stopping = [this] { return stopping_; };
  // Drawn by the constructor when shown at once.
  if (timing_.show_after.count() <= 0) {
    if (wake_.wait_for(lock, timing_.redraw_every, stopping)) return;
  } else if (wake_.wait_until(lock, start_ + timing_.show_after, stopping)) {
    return;
  }
  for (;;) {
    draw_locked();
    if (turn_observer_) turn_observer_();
    if (wake_.wait_for(lock, timing_.redraw_every, stopping)) return;
  }
}

void Progress::draw_locked() {
  if (paused_) return;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  std::string line = progress_line(done_.load(), total_, seconds, terminal_columns(out_), unit_);
  if (line == shown_) return;
  // One write per redraw, since standard error is unbuffered; the erase to the end of the
  // line removes what a longer previous text left.
  const std::string text = "\r" + line + kEraseToEnd;
  std::fwrite(text.data(), 1, text.size(), out_);
  std::fflush(out_);
  shown_ = line;
}

void Progress::finish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
  }
  wake_.notify_all();
  if (ticker_.joinable()) ticker_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  erase_locked();
}

void Progress::pause() {
  std::lock_guard<std::mutex> lock(mutex_);
  paused_ = true;
  erase_locked();
}

void Progress::resume() {
  std::lock_guard<std::mutex> lock(mutex_);
  paused_ = false;
}

void Progress::erase_locked() {
  if (shown_.empty()) return;
  // Also takes away the "^C" that the terminal echoes after the bar on Ctrl-C.
  const std::string erase = std::string("\r") + kEraseToEnd;
  std::fwrite(erase.data(), 1, erase.size(), out_);
  std::fflush(out_);
  shown_.clear();
}

}  // namespace gxeplan
