// The built program stopped by a signal: SIGINT, SIGTERM and SIGHUP end a run as Ctrl-C
// does and SIGPIPE as a closed pipe's reader does, each with 128 + the signal, no
// temporary left and every existing file as it was; and the first Ctrl-C ends a run
// wherever it waits, at a FIFO that no one opens or on a pipe that no one empties.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "tests/support/spawned_program.h"

namespace gxeplan {
namespace {

using namespace std::chrono_literals;
using testing_support::Capture;
using testing_support::kDevNull;
using testing_support::read_file;
using testing_support::ScratchDir;
using testing_support::SpawnedProgram;
using testing_support::write_plain_file;

const std::vector<std::string> kDesign = {"--k", "4",      "--probg", "0.3",    "--c",
                                          "1",   "--or-e", "1.5",     "--or-g", "2"};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Far longer than any machine takes to start the program and reach the state waited for;
// a program still running after it has hung.
constexpr auto kPatience = 60s;

bool wait_until(const std::function<bool()>& ready) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

class Pipe {
 public:
  Pipe() {
    if (pipe2(ends_, O_CLOEXEC) != 0) ends_[0] = ends_[1] = -1;
  }
  ~Pipe() {
    close_reader();
    close_writer();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  bool ok() const { return ends_[0] >= 0; }
  int reader() const { return ends_[0]; }
  int writer() const { return ends_[1]; }
  void close_reader() { close_end(0); }
  void close_writer() { close_end(1); }
  // Bytes written and not yet read.
  int waiting() const {
    int bytes = 0;
    return ioctl(ends_[0], FIONREAD, &bytes) == 0 ? bytes : -1;
  }

 private:
  void close_end(int n) {
    if (ends_[n] >= 0) close(ends_[n]);
    ends_[n] = -1;
  }
  int ends_[2];
};

TEST(Signals, StopARunRemoveTheTemporariesAndKeepTheOldFiles) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    ScratchDir dir;
    Capture err(dir.file("err.txt"));
    ScratchDir files;
    write_plain_file(files.file("t.csv"), "old table\n");
    write_plain_file(files.file("p.svg"), "old chart\n");
    // Hours of work: only the signal ends it within the test.
    SpawnedProgram program(
        GXEPLAN_TABLE_BINARY,
        with(kDesign, {"--ror", "2", "--ncases", "100:1000:100", "--simulate", "100000000",
                       "--plot", files.file("p.svg"), "-o", files.file("t.csv")}),
        {kDevNull, kDevNull, err.fd()});
    ASSERT_TRUE(program.started());
    // The temporaries are made before the first row is solved, after the handler is set.
    ASSERT_TRUE(wait_until([&] { return files.names().size() == 4; }));
    std::this_thread::sleep_for(200ms);  // well inside the simulation
    program.signal(signal_number);
    EXPECT_EQ(program.wait_for(kPatience), 128 + signal_number) << signal_number;
    EXPECT_EQ(files.names(), (std::vector<std::string>{"p.svg", "t.csv"})) << signal_number;
    EXPECT_EQ(read_file(files.file("t.csv")), "old table\n");
    EXPECT_EQ(read_file(files.file("p.svg")), "old chart\n");
    EXPECT_EQ(err.text(), "") << signal_number;
  }
}

// As `gxeplan-table ... --plot p.svg | head -c 10`: silent, as a program ended by
// SIGPIPE is, and without the chart.
TEST(Signals, AReaderThatGoesAwayEndsTheRunWithStatus141AndNoChart) {
  ScratchDir dir;
  Capture err(dir.file("err.txt"));
  ScratchDir files;
  Pipe out;
  ASSERT_TRUE(out.ok());
  SpawnedProgram program(
      GXEPLAN_TABLE_BINARY,
      with(kDesign, {"--ror", "2", "--ncases", "2:100000:1", "--plot", files.file("p.svg")}),
      {kDevNull, out.writer(), err.fd()});
  ASSERT_TRUE(program.started());
  out.close_writer();
  char head[10];
  ASSERT_EQ(read(out.reader(), head, sizeof head), 10);
  out.close_reader();
  EXPECT_EQ(program.wait_for(kPatience), 128 + SIGPIPE);
  EXPECT_TRUE(files.names().empty());
  EXPECT_EQ(err.text(), "");
}

// ThreadSanitizer delivers a signal only when the thread reaches a call it watches, not
// inside a call that blocks (an open of a FIFO, a write to a full pipe): under it the
// program cannot show what these tests check, and the tests say so rather than wait.
#if defined(__SANITIZE_THREAD__)
constexpr bool kSignalsWaitForBlockingCalls = true;
#else
constexpr bool kSignalsWaitForBlockingCalls = false;
#endif

TEST(Signals, TheFirstCtrlCEndsARunWaitingForAFifoToBeOpened) {
  if (kSignalsWaitForBlockingCalls)
    GTEST_SKIP() << "ThreadSanitizer holds signals back in blocking calls";
  ScratchDir dir;
  Capture err(dir.file("err.txt"));
  const std::string fifo = dir.file("table.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  SpawnedProgram program(GXEPLAN_TABLE_BINARY,
                         with(kDesign, {"--ror", "2", "--ncases", "100", "-o", fifo}),
                         {kDevNull, kDevNull, err.fd()});
  ASSERT_TRUE(program.started());
  // Nothing shows that the program waits at the open; by then it has long got there.
  std::this_thread::sleep_for(500ms);
  program.interrupt();
  EXPECT_EQ(program.wait_for(kPatience), 130) << "still waiting after one Ctrl-C";
  EXPECT_EQ(err.text(), "");
}

TEST(Signals, TheFirstCtrlCEndsARunWaitingOnAPipeThatNoOneEmpties) {
  if (kSignalsWaitForBlockingCalls)
    GTEST_SKIP() << "ThreadSanitizer holds signals back in blocking calls";
  ScratchDir dir;
  Capture err(dir.file("err.txt"));
  ScratchDir files;
  Pipe out;
  ASSERT_TRUE(out.ok());
  // About 7 MB of table, a hundred times what the pipe holds.
  SpawnedProgram program(
      GXEPLAN_TABLE_BINARY,
      with(kDesign, {"--ror", "2", "--ncases", "2:100000:1", "--plot", files.file("p.svg")}),
      {kDevNull, out.writer(), err.fd()});
  ASSERT_TRUE(program.started());
  // A pipe holds 64 KiB on Linux unless resized; once that much waits, the writer waits.
  ASSERT_TRUE(wait_until([&] { return out.waiting() >= 65536; }));
  std::this_thread::sleep_for(200ms);
  program.interrupt();
  EXPECT_EQ(program.wait_for(kPatience), 130) << "still waiting after one Ctrl-C";
  EXPECT_TRUE(files.names().empty());
  EXPECT_EQ(err.text(), "");
}

}  // namespace
}  // namespace gxeplan
