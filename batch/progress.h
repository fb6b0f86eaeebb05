#pragma once
// A progress bar for a long table or simulation, on standard error or another stream:
//   " 37/120 rows  30% [#########.....................]  4.2 rows/s  0:20 left"
// counting rows, or another unit ("studies") that moves more often in a long run,
// drawn only when the stream is a terminal and only once the run has lasted
// ProgressTiming::show_after, redrawn in place ("\r", the text, then an erase to the end
// of the line) by a ticker thread at most once per ProgressTiming::redraw_every, and
// erased by finish(). Nothing at all is written to a stream that is not a terminal.
// Other output to the same terminal belongs after finish(), or between pause() and
// resume().

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace gxeplan {

struct ProgressTiming {
  // A run shorter than this shows nothing; the bar would only flicker. Zero draws the
  // bar at once, before the constructor returns.
  std::chrono::milliseconds show_after{1000};
  // Ten redraws a second look continuous and cost nothing.
  std::chrono::milliseconds redraw_every{100};
};

// The text of the bar for a line of width columns (the bar shrinks, then goes, on narrow
// terminals; the text always stays below width so that the terminal never wraps it),
// counting in unit. The rate and the time left are those of the run since its start.
std::string progress_line(std::size_t done, std::size_t total, double seconds, std::size_t width,
                          std::string_view unit = "rows");

class Progress {
 public:
  // Called by the ticker after each of its turns, drawn or not (paused, or nothing new),
  // with the bar's lock held: a test waits on it to know that the ticker has had its
  // turn, rather than waiting for some time. It must not call back into the Progress.
  using TurnObserver = std::function<void()>;

  // Draws on out when isatty(fileno(out)) and TERM is not "dumb"; total counts unit.
  Progress(std::size_t total, std::FILE* out, ProgressTiming timing = {},
           std::string_view unit = "rows", TurnObserver turn_observer = {});
  ~Progress();  // finish()
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Thread-safe. Counts more finished units (rows), one by default.
  void advance(std::size_t units = 1);

  // Thread-safe. pause() erases the bar if it is drawn and keeps it away until resume(),
  // so that a table going to the same terminal is not written into the bar's line.
  void pause();
  void resume();

  // Stops the ticker and erases the bar if it was drawn. Only the first call does anything.
  void finish();

 private:
  void tick();
  void draw_locked();
  void erase_locked();

  const std::size_t total_;
  std::FILE* const out_;
  const std::string unit_;
  const ProgressTiming timing_;
  const TurnObserver turn_observer_;
  const std::chrono::steady_clock::time_point start_;
  std::atomic<std::size_t> done_{0};

  std::mutex mutex_;  // guards everything below and the drawing itself
  std::condition_variable wake_;
  bool stopping_ = false;
  bool paused_ = false;
  std::string shown_;  // the text on the terminal now, empty when nothing is drawn
  std::thread ticker_;
};

}  // namespace gxeplan
