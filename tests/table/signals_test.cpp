// The built program stopped by a signal: SIGINT, SIGTERM, SIGHUP, SIGPIPE and every other
// signal whose default would end it (SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, ...) end a run as
// Ctrl-C does, each with 128 + the signal, no temporary left and every existing file as it
// was, also under /dev/shm; the first Ctrl-C ends a run wherever it waits, at a FIFO that
// no one opens or on a pipe that no one empties; and a file past `ulimit -f` is a write
// that fails, not a SIGXFSZ. Each test waits for the point it signals at by an event: the
// temporaries made, or the program asleep in the call.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/folder_watch.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/spawned_program.h"

namespace gxeplan {
namespace {

using namespace std::chrono_literals;
using testing_support::Capture;
using testing_support::kDevNull;
using testing_support::Pipe;
using testing_support::read_file;
using testing_support::ScratchDir;
using testing_support::SpawnedProgram;
using testing_support::wait_for_names;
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

// The temporaries are made before the first row is solved and after the handler is set:
// once they are there, a signal meets the handler. The run would take hours.
TEST(Signals, EveryStopSignalEndsARunWith128PlusItAndLeavesTheFilesAsTheyWere) {
  const std::string tmp = ::testing::TempDir();
  struct Case {
    int signal_number;
    std::string root;  // the folder of the files
    bool existing;     // old files to keep, or names to leave unmade
  };
  std::vector<Case> cases;
  for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                      SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGPWR}) {
    cases.push_back({s, tmp, true});
  }
  cases.push_back({SIGRTMIN, tmp, true});
  cases.push_back({SIGRTMAX, tmp, true});
  cases.push_back({SIGTERM, tmp, false});
  // A regular file under /dev is a file: it was truncated at the start and left empty.
  for (const int s : {SIGINT, SIGTERM}) {
    for (const bool existing : {true, false}) cases.push_back({s, "/dev/shm/", existing});
  }
  bool skipped_shm = false;
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.signal_number) + " in " + c.root +
                             (c.existing ? " over old files" : " with new names");
    ScratchDir logs;
    Capture err(logs.file("err.txt"));
    ScratchDir files(c.root, false);
    if (files.path().empty()) {
      skipped_shm = true;
      continue;
    }
    std::vector<std::string> kept;
    if (c.existing) {
      write_plain_file(files.file("t.csv"), "old table\n");
      write_plain_file(files.file("p.svg"), "old chart\n");
      kept = {"p.svg", "t.csv"};
    }
    SpawnedProgram program(
        GXEPLAN_TABLE_BINARY,
        with(kDesign, {"--ror", "2", "--ncases", "100:1000:100", "--simulate", "100000000",
                       "--threads", "2", "--plot", files.file("p.svg"), "-o", files.file("t.csv")}),
        {kDevNull, kDevNull, err.fd()});
    ASSERT_TRUE(program.started()) << what;
    ASSERT_TRUE(wait_for_names(files.path(), kept.size() + 2, kPatience))
        << what << ": the temporaries never came";
    program.signal(c.signal_number);
    EXPECT_EQ(program.wait_for(kPatience), 128 + c.signal_number) << what;
    EXPECT_FALSE(program.killed_by_a_signal()) << what << ": ended by the signal itself";
    EXPECT_EQ(files.names(), kept) << what;
    if (c.existing) {
      EXPECT_EQ(read_file(files.file("t.csv")), "old table\n") << what;
      EXPECT_EQ(read_file(files.file("p.svg")), "old chart\n") << what;
    }
    EXPECT_EQ(err.text(), "") << what;
  }
  if (skipped_shm) GTEST_SKIP() << "no /dev/shm here (a bare chroot): its rows were not run";
}

// Sets the limit of `ulimit -f` on this process for its life, so that a program it starts
// inherits it; the test writes nothing of its own meanwhile.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    const rlimit limit{bytes, saved_.rlim_max};
    ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool ok() const { return ok_; }

 private:
  rlimit saved_{};
  bool ok_ = false;
};

// Under `ulimit -f`, a table larger than the limit used to end the program by SIGXFSZ
// (status 153), its temporary left and no word said.
TEST(Signals, ATableLargerThanTheFileSizeLimitIsAFailedWriteWithAMessage) {
  constexpr rlim_t kLimit = 4096;  // the table takes some 700 kB
  ScratchDir dir;
  Capture err(dir.file("err.txt"));
  ScratchDir files;
  write_plain_file(files.file("t.csv"), "old table\n");
  Capture out(files.file("out.txt"));
  const std::vector<std::string> args =
      with(kDesign, {"--ror", "2", "--ncases", "2:10000:1", "--format", "csv"});
  const struct {
    const char* what;
    std::vector<std::string> args;
    testing_support::Streams streams;
    std::string message;
  } cases[] = {
      {"-o",
       with(args, {"-o", files.file("t.csv")}),
       {kDevNull, kDevNull, err.fd()},
       "cannot write '" + files.file("t.csv") + "': File too large"},
      {"> out.txt",
       args,
       {kDevNull, out.fd(), err.fd()},
       "cannot write standard output: File too large"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(ftruncate(err.fd(), 0), 0);
    ASSERT_EQ(lseek(err.fd(), 0, SEEK_SET), 0);
    std::optional<SpawnedProgram> program;
    {
      const FileSizeLimit limit(kLimit);
      ASSERT_TRUE(limit.ok());
      program.emplace(GXEPLAN_TABLE_BINARY, c.args, c.streams);
    }
    ASSERT_TRUE(program->started()) << c.what;
    EXPECT_EQ(program->wait_for(kPatience), 1) << c.what;
    EXPECT_EQ(err.text(), "gxeplan-table: " + c.message + "\n") << c.what;
  }
  EXPECT_EQ(read_file(files.file("t.csv")), "old table\n");
  EXPECT_EQ(files.names(), (std::vector<std::string>{"out.txt", "t.csv"}));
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
  EXPECT_FALSE(program.killed_by_a_signal());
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
  if (!program.system_calls_visible()) GTEST_SKIP() << "/proc/PID/syscall cannot be read here";
  // The open of the FIFO itself, not one of the program's start (a library's, asleep on
  // the disk).
  ASSERT_TRUE(program.wait_until_blocked_in(
      [&](const SpawnedProgram::SystemCall& call) {
        return call.number == SYS_openat && program.text_at(call.arguments[1]) == fifo;
      },
      kPatience))
      << "never waited at the open";
  program.interrupt();
  EXPECT_EQ(program.wait_for(kPatience), 130) << "still waiting after one Ctrl-C";
  EXPECT_FALSE(program.killed_by_a_signal());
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
  if (!program.system_calls_visible()) GTEST_SKIP() << "/proc/PID/syscall cannot be read here";
  ASSERT_TRUE(program.wait_until_blocked_in(
      [](const SpawnedProgram::SystemCall& call) {
        return call.number == SYS_write && call.arguments[0] == STDOUT_FILENO;
      },
      kPatience))
      << "never waited on the pipe";
  program.interrupt();
  EXPECT_EQ(program.wait_for(kPatience), 130) << "still waiting after one Ctrl-C";
  EXPECT_FALSE(program.killed_by_a_signal());
  EXPECT_TRUE(files.names().empty());
  EXPECT_EQ(err.text(), "");
}

}  // namespace
}  // namespace gxeplan
