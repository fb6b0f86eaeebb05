#include "batch/interrupt.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "batch/atomic_file.h"
#include "tests/support/scratch_dir.h"

namespace gxeplan {
namespace {

using testing_support::ScratchDir;

// Every signal that stops a run: those named, then the real-time ones.
std::vector<int> stop_signals() {
  std::vector<int> all = {SIGINT,  SIGTERM, SIGHUP,    SIGPIPE, SIGQUIT, SIGUSR1, SIGUSR2,
                          SIGALRM, SIGPROF, SIGVTALRM, SIGXCPU, SIGPOLL, SIGPWR};
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) all.push_back(s);
  return all;
}

// The handler as the program installs it, over the defaults a shell gives a program it
// starts: a test runner started in the background ignores SIGINT and SIGQUIT, and the
// handler would rightly leave them so.
void install_over_defaults() {
  for (const int s : stop_signals()) signal(s, SIG_DFL);
  signal(SIGXFSZ, SIG_DFL);
  install_interrupt_handler();
}

TEST(Interrupt, FirstCtrlCOnlyRaisesTheFlag) {
  install_over_defaults();
  clear_interrupt();
  EXPECT_FALSE(interrupted());

  raise(SIGINT);  // the process goes on

  EXPECT_TRUE(interrupted());
  clear_interrupt();
  EXPECT_FALSE(interrupted());
}

// kill and timeout send SIGTERM, a closing terminal SIGHUP, a reader that went away
// SIGPIPE, a CPU-time limit SIGXCPU, a parent's alarm SIGALRM, Ctrl-\ SIGQUIT: each stops
// the run as Ctrl-C does, with its own status, rather than ending it with its temporaries
// left behind.
TEST(Interrupt, EveryStopSignalOnlyRaisesTheFlagAndGivesItsOwnStatus) {
  install_over_defaults();
  for (const int signal_number : stop_signals()) {
    clear_interrupt();
    EXPECT_EQ(interrupted_status(), 0);
    raise(signal_number);
    EXPECT_TRUE(interrupted()) << signal_number;
    EXPECT_EQ(interrupted_status(), 128 + signal_number);
  }
  clear_interrupt();
}

// As under nohup: the caller's choice to ignore a signal stands, and so does a handler set
// before (a profiler's SIGPROF).
TEST(InterruptDeathTest, AnIgnoredSignalStaysIgnoredAndAnotherHandlerStays) {
  for (const int signal_number : {SIGHUP, SIGINT, SIGUSR1}) {
    EXPECT_EXIT(
        {
          signal(signal_number, SIG_IGN);
          install_interrupt_handler();
          clear_interrupt();
          raise(signal_number);
          std::_Exit(interrupted() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "")
        << signal_number;
  }
  EXPECT_EXIT(
      {
        static volatile sig_atomic_t seen = 0;
        signal(SIGPROF, [](int) { seen = 1; });
        install_interrupt_handler();
        clear_interrupt();
        raise(SIGPROF);
        std::_Exit(seen == 1 && !interrupted() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Two writes of 2048 bytes under a limit of 1024: the first is cut short at the limit,
// the second fails with EFBIG, if the process lives to make it.
bool writes_past_the_limit_fail(const std::string& path) {
  const rlimit limit{1024, RLIM_INFINITY};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const std::vector<char> bytes(2048, 'x');
  const ssize_t first = write(fd, bytes.data(), bytes.size());
  const ssize_t second = write(fd, bytes.data(), bytes.size());
  return first == 1024 && second < 0 && errno == EFBIG;
}

// Under `ulimit -f` a write past the limit would end the program by SIGXFSZ, its
// temporaries left behind; ignored, the write fails with EFBIG, which is reported.
TEST(InterruptDeathTest, AWritePastTheFileSizeLimitFailsRatherThanEndingTheProcess) {
  ScratchDir dir;
  const std::string path = dir.file("big.csv");
  EXPECT_EXIT(
      {
        install_over_defaults();
        std::_Exit(writes_past_the_limit_fail(path) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The handler cannot know whether the program would ever look at the flag again: while
// it waits, the first signal ends it, with the status of an orderly stop.
TEST(InterruptDeathTest, ASignalDuringAWaitEndsTheProcessAtOnceAndRemovesTheTemporaries) {
  ScratchDir dir;
  const std::string path = dir.file("table.csv");
  EXPECT_EXIT(
      {
        install_over_defaults();
        clear_interrupt();
        AtomicFile file(path);
        file.write("half a table");
        const InterruptibleWait wait;
        if (wait.may_begin()) raise(SIGTERM);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(128 + SIGTERM), "");
  EXPECT_TRUE(dir.names().empty());
}

TEST(Interrupt, ASignalBeforeAWaitIsSeenByItAndDoesNotEndTheProcess) {
  install_over_defaults();
  clear_interrupt();
  raise(SIGINT);
  const InterruptibleWait wait;
  EXPECT_FALSE(wait.may_begin());
  clear_interrupt();
}

// A second Ctrl-C, or a second signal of any kind, for a row that takes too long.
TEST(InterruptDeathTest, SecondSignalRemovesTheTemporariesAndEndsTheProcess) {
  for (const int signal_number : {SIGINT, SIGUSR1, SIGALRM, static_cast<int>(SIGRTMIN)}) {
    ScratchDir dir;
    const std::string path = dir.file("table.csv");
    EXPECT_EXIT(
        {
          install_over_defaults();
          clear_interrupt();
          AtomicFile file(path);
          file.write("half a table");
          raise(signal_number);
          raise(signal_number);
        },
        ::testing::KilledBySignal(signal_number), "")
        << signal_number;
    EXPECT_TRUE(dir.names().empty()) << signal_number;
  }
}

TEST(Interrupt, CommittedFileIsNoLongerATemporary) {
  ScratchDir dir;
  AtomicFile file(dir.file("table.csv"));
  file.write("done\n");
  // After the rename nothing bears the temporary's name any more; a file put there
  // shows whether the second Ctrl-C would still remove it.
  const std::string temporary = file.temporary_path();
  ASSERT_FALSE(temporary.empty());
  ASSERT_TRUE(file.commit().ok);
  testing_support::write_plain_file(temporary, "someone else's\n");
  EXPECT_EXIT(
      {
        install_over_defaults();
        clear_interrupt();
        raise(SIGINT);
        raise(SIGINT);
      },
      ::testing::KilledBySignal(SIGINT), "");
  EXPECT_EQ(testing_support::read_file(temporary), "someone else's\n");
  EXPECT_EQ(testing_support::read_file(dir.file("table.csv")), "done\n");
}

TEST(Interrupt, TemporarySlotsRunOutWithoutHarm) {
  std::vector<int> slots;
  for (int i = 0; i < 40; ++i) slots.push_back(register_temporary("/nonexistent/x.tmp"));
  EXPECT_EQ(slots.back(), -1);
  for (int slot : slots) unregister_temporary(slot);
  const int again = register_temporary("/nonexistent/x.tmp");
  EXPECT_GE(again, 0);
  unregister_temporary(again);
  EXPECT_EQ(register_temporary(std::string(5000, 'a').c_str()), -1);
}

}  // namespace
}  // namespace gxeplan
