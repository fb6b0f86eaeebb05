#include "batch/progress.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/pseudo_terminal.h"

namespace gxeplan {
namespace {

using namespace std::chrono_literals;
using testing_support::PseudoTerminal;

// Shown at once, by the constructor, and redrawn often.
const ProgressTiming kEager{0ms, 5ms};
// Long enough for the ticker to draw on a loaded machine; only waited for in full when
// the test fails.
constexpr auto kPatience = 20s;

// Counts the ticker's turns, so that a test waits for the ticker to have had one rather
// than for some time to pass.
class Turns {
 public:
  Progress::TurnObserver observer() {
    return [this] {
      std::lock_guard<std::mutex> lock(mutex_);
      ++count_;
      changed_.notify_all();
    };
  }
  std::size_t count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
  }
  // Whether the ticker has had its turn `turns` times in all.
  bool wait_for(std::size_t turns) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return count_ >= turns; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t count_ = 0;
};

// What a terminal's line shows after bytes that return to its start ('\r'), erase to
// its end ("\033[K") or write over it.
std::string visible_line(const std::string& bytes) {
  const std::string erase = "\033[K";
  std::string cells;
  std::size_t cursor = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      cursor = 0;
    } else if (bytes.compare(i, erase.size(), erase) == 0) {
      cells.resize(cursor);
      i += erase.size() - 1;
    } else {
      if (cursor == cells.size())
        cells.push_back(bytes[i]);
      else
        cells[cursor] = bytes[i];
      ++cursor;
    }
  }
  return cells;
}

TEST(ProgressLine, ShowsRowsPercentBarRateAndTimeLeft) {
  const struct {
    std::size_t done, total;
    double seconds;
    std::size_t width;
    const char* line;
  } cases[] = {
      {0, 10, 0.0, 80, " 0/10 rows   0% [..............................]  -- rows/s  --:-- left"},
      {5, 10, 2.0, 80, " 5/10 rows  50% [###############...............]  2.5 rows/s  0:02 left"},
      {37, 120, 8.8, 80,
       " 37/120 rows  30% [#########.....................]  4.2 rows/s  0:20 left"},
      {10, 10, 4.0, 80, "10/10 rows 100% [##############################]  2.5 rows/s  0:00 left"},
      {500, 1000, 2.0, 80,
       " 500/1000 rows  50% [###############...............]  250 rows/s  0:02 left"},
      {1, 1000, 4.0, 80,
       "   1/1000 rows   0% [..............................]  0.25 rows/s  1:06:36 left"},
      // An estimate beyond a day is not shown.
      {1, 1000000, 1000.0, 90,
       "      1/1000000 rows   0% [..............................]  0.00 rows/s  --:-- left"},
      // Narrow terminals: a shorter bar, then none, then the text cut one column short.
      {5, 10, 2.0, 60, " 5/10 rows  50% [#########.........]  2.5 rows/s  0:02 left"},
      {5, 10, 2.0, 40, " 5/10 rows  50%  2.5 rows/s  0:02 left"},
      {5, 10, 2.0, 20, " 5/10 rows  50%  2."},
      {0, 0, 0.0, 80, "0/0 rows 100% [##############################]  -- rows/s  --:-- left"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(progress_line(c.done, c.total, c.seconds, c.width), c.line)
        << c.done << "/" << c.total << " at width " << c.width;
  }
}

// The terminal's type comes from the environment the tests run in; these tests want one
// that knows erasing to the end of a line.
class ProgressOnATerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* term = std::getenv("TERM");
    saved_term_ = term != nullptr ? std::optional<std::string>(term) : std::nullopt;
    setenv("TERM", "xterm", 1);
  }
  void TearDown() override {
    if (saved_term_) {
      setenv("TERM", saved_term_->c_str(), 1);
    } else {
      unsetenv("TERM");
    }
  }

 private:
  std::optional<std::string> saved_term_;
};

TEST_F(ProgressOnATerminal, BarIsDrawnInPlaceAndErasedAtTheEnd) {
  PseudoTerminal terminal(100);
  ASSERT_TRUE(terminal.ok());
  Progress progress(4, terminal.program_side(), kEager);

  progress.advance();
  terminal.read_until("1/4 rows", kPatience);
  progress.advance();
  terminal.read_until("2/4 rows", kPatience);
  progress.finish();
  const std::string screen = terminal.drain(kPatience);

  EXPECT_EQ(screen.rfind("\r0/4 rows   0% [", 0), 0u) << screen;  // drawn at once
  EXPECT_NE(screen.find("\r1/4 rows  25% ["), std::string::npos) << screen;
  EXPECT_EQ(screen.find('\n'), std::string::npos);
  const std::string erase = "\r\033[K";
  ASSERT_GT(screen.size(), erase.size());
  EXPECT_EQ(screen.substr(screen.size() - erase.size()), erase);
  const std::string before_erase = visible_line(screen.substr(0, screen.size() - erase.size()));
  EXPECT_EQ(before_erase.rfind("2/4 rows  50% [", 0), 0u) << screen;
  // A redraw shorter than the text before it leaves nothing of that text behind.
  EXPECT_EQ(before_erase.substr(before_erase.size() - 5), " left") << screen;
  EXPECT_EQ(visible_line(screen), "");
}

// The table written to the same terminal between pause() and resume() stands on a line
// of its own, not inside the bar: the ticker has its turns while paused, and draws
// nothing, until resume().
TEST_F(ProgressOnATerminal, PauseErasesTheBarUntilResume) {
  PseudoTerminal terminal(100);
  ASSERT_TRUE(terminal.ok());
  Turns turns;
  Progress progress(4, terminal.program_side(), kEager, "rows", turns.observer());
  progress.advance();
  const std::string before = terminal.read_until("1/4 rows", kPatience);
  ASSERT_NE(before.find("1/4 rows"), std::string::npos) << before;

  progress.pause();
  progress.advance();
  // A turn counted from here on began after the pause.
  ASSERT_TRUE(turns.wait_for(turns.count() + 1)) << "the ticker had no turn while paused";
  const std::string while_paused = terminal.drain(kPatience);
  progress.resume();
  const std::string after = terminal.read_until("2/4 rows", kPatience);
  progress.finish();

  EXPECT_EQ(visible_line(while_paused), "") << while_paused;
  EXPECT_EQ(while_paused.find("2/4 rows"), std::string::npos) << while_paused;
  EXPECT_NE(after.find("2/4 rows", while_paused.size()), std::string::npos) << after;
}

TEST_F(ProgressOnATerminal, BarFitsTheTerminalWidth) {
  PseudoTerminal terminal(50);
  ASSERT_TRUE(terminal.ok());
  Progress progress(4, terminal.program_side(), kEager);
  progress.advance(3);
  terminal.read_until("3/4 rows", kPatience);
  progress.pause();  // the bar's last line erased after it, so that it ends complete
  const std::string screen = terminal.drain(kPatience);
  progress.finish();
  const std::size_t last = screen.rfind("\r3/4 rows");
  ASSERT_NE(last, std::string::npos) << screen;
  EXPECT_LT(visible_line(screen.substr(last, screen.size() - last - 4)).size(), 50u) << screen;
}

TEST_F(ProgressOnATerminal, RowsCountedFromManyThreadsAllArrive) {
  PseudoTerminal terminal(100);
  ASSERT_TRUE(terminal.ok());
  Progress progress(800, terminal.program_side(), kEager);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&progress] {
      for (int i = 0; i < 200; ++i) progress.advance();
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_NE(terminal.read_until("800/800 rows 100%", kPatience).find("800/800 rows 100%"),
            std::string::npos);
}

// Nothing is drawn even at once, and no ticker has a turn: there is none.
TEST(Progress, NothingReachesAStreamThatIsNotATerminal) {
  int pipe_fds[2];
  ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK), 0);
  std::FILE* out = fdopen(pipe_fds[1], "w");
  ASSERT_NE(out, nullptr);
  Turns turns;
  {
    Progress progress(4, out, kEager, "rows", turns.observer());
    progress.advance(2);
  }
  std::fclose(out);
  char buffer[64];
  EXPECT_EQ(read(pipe_fds[0], buffer, sizeof buffer), 0);  // end of file, no byte
  close(pipe_fds[0]);
  EXPECT_EQ(turns.count(), 0u);
}

TEST_F(ProgressOnATerminal, RunShorterThanTheDelayShowsNothing) {
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.ok());
  {
    Progress progress(4, terminal.program_side(), ProgressTiming{1h, 5ms});
    progress.advance(4);
  }
  EXPECT_EQ(terminal.drain(kPatience), "");
}

TEST_F(ProgressOnATerminal, DumbTerminalGetsNoBar) {
  setenv("TERM", "dumb", 1);
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.ok());
  Turns turns;
  {
    Progress progress(4, terminal.program_side(), kEager, "rows", turns.observer());
    progress.advance(2);
  }
  EXPECT_EQ(terminal.drain(kPatience), "");
  EXPECT_EQ(turns.count(), 0u);
}

}  // namespace
}  // namespace gxeplan
