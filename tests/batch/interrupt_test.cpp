#include "batch/interrupt.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>

#include "batch/atomic_file.h"
#include "tests/support/scratch_dir.h"

namespace gxeplan {
namespace {

using testing_support::ScratchDir;

TEST(Interrupt, FirstCtrlCOnlyRaisesTheFlag) {
  install_interrupt_handler();
  clear_interrupt();
  EXPECT_FALSE(interrupted());

  raise(SIGINT);  // the process goes on

  EXPECT_TRUE(interrupted());
  clear_interrupt();
  EXPECT_FALSE(interrupted());
}

// kill and timeout send SIGTERM, a closing terminal SIGHUP, a reader that went away
// SIGPIPE: each stops the run as Ctrl-C does, with its own status.
TEST(Interrupt, EveryStopSignalOnlyRaisesTheFlagAndGivesItsOwnStatus) {
  install_interrupt_handler();
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    clear_interrupt();
    EXPECT_EQ(interrupted_status(), 0);
    raise(signal_number);
    EXPECT_TRUE(interrupted()) << signal_number;
    EXPECT_EQ(interrupted_status(), 128 + signal_number);
  }
  clear_interrupt();
}

// As under nohup: the caller's choice to ignore a signal stands.
TEST(InterruptDeathTest, AnIgnoredSignalStaysIgnored) {
  EXPECT_EXIT(
      {
        signal(SIGHUP, SIG_IGN);
        install_interrupt_handler();
        clear_interrupt();
        raise(SIGHUP);
        std::_Exit(interrupted() ? 1 : 0);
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
        install_interrupt_handler();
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
  install_interrupt_handler();
  clear_interrupt();
  raise(SIGINT);
  const InterruptibleWait wait;
  EXPECT_FALSE(wait.may_begin());
  clear_interrupt();
}

TEST(InterruptDeathTest, SecondCtrlCRemovesTheTemporariesAndEndsTheProcess) {
  ScratchDir dir;
  const std::string path = dir.file("table.csv");
  EXPECT_EXIT(
      {
        install_interrupt_handler();
        clear_interrupt();
        AtomicFile file(path);
        file.write("half a table");
        raise(SIGINT);
        raise(SIGINT);
      },
      ::testing::KilledBySignal(SIGINT), "");
  EXPECT_TRUE(dir.names().empty());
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
        install_interrupt_handler();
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
