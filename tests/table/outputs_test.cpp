// The files of one run replace theirs all or none: a target that the run could not
// replace is known before any row is solved, and a rename that fails at the end puts
// back the file already replaced.

#include "table/outputs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace gxeplan::table {
namespace {

using namespace std::chrono_literals;
using testing_support::read_file;
using testing_support::ScratchDir;
using testing_support::write_plain_file;

// The chart's name is taken by a folder between the opening and the publishing: the
// table is renamed first, the chart's rename fails, and the table must come back.
TEST(RunOutputs, ASecondRenameThatFailsPutsTheFirstFileBack) {
  for (const bool table_existed : {true, false}) {
    ScratchDir dir;
    const std::string table = dir.file("t.csv");
    const std::string chart = dir.file("p.svg");
    if (table_existed) write_plain_file(table, "old table\n");
    write_plain_file(chart, "old chart\n");
    std::ostringstream out;
    RunOutputs outputs(table, chart, out);
    ASSERT_EQ(outputs.error(), "");
    outputs.table() << "new table\n";
    outputs.plot()->write("<svg/>\n");
    ASSERT_EQ(unlink(chart.c_str()), 0);
    ASSERT_EQ(mkdir(chart.c_str(), 0755), 0);

    const WriteResult published = outputs.publish();

    EXPECT_FALSE(published.ok);
    EXPECT_EQ(published.message, "cannot write '" + chart + "': Is a directory");
    if (table_existed) {
      EXPECT_EQ(read_file(table), "old table\n");
      EXPECT_EQ(dir.names(), (std::vector<std::string>{"p.svg", "t.csv"}));
    } else {
      EXPECT_EQ(dir.names(), std::vector<std::string>{"p.svg"});
    }
    EXPECT_TRUE(out.str().empty());
  }
}

TEST(RunOutputs, FilesThatAreAllReplacedLeaveNothingElseBehind) {
  ScratchDir dir;
  write_plain_file(dir.file("t.csv"), "old table\n");
  std::ostringstream out;
  {
    RunOutputs outputs(dir.file("t.csv"), dir.file("p.svg"), out);
    ASSERT_EQ(outputs.error(), "");
    outputs.table() << "new table\n";
    outputs.plot()->write("<svg/>\n");
    EXPECT_TRUE(outputs.publish().ok);
  }
  EXPECT_EQ(read_file(dir.file("t.csv")), "new table\n");
  EXPECT_EQ(read_file(dir.file("p.svg")), "<svg/>\n");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"p.svg", "t.csv"}));
}

// What the child reports, as its exit status, when the program could not be run as the
// second user.
constexpr int kCannotRunAsNobody = 125;

// In a shared folder with the sticky bit (as /tmp), a file of another user cannot be
// replaced: the run must say so before it computes a row (hours of simulation here), and
// leave the table it could replace as it was.
TEST(RunOutputs, AFileOfAnotherUserInAStickyFolderIsReportedBeforeTheRun) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the program as a second user";
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user 'nobody' to run the program as";
  ScratchDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 01777), 0);
  const std::string table = dir.file("t.csv");
  const std::string chart = dir.file("p.svg");
  write_plain_file(table, "old table\n");
  write_plain_file(chart, "old chart\n");  // root's
  ASSERT_EQ(chown(table.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  ScratchDir logs;
  const std::string err = logs.file("err.txt");

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err_fd < 0 || dup2(err_fd, 2) < 0) _exit(kCannotRunAsNobody);
    if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(kCannotRunAsNobody);
    if (access(GXEPLAN_TABLE_BINARY, X_OK) != 0 || access(dir.path().c_str(), W_OK | X_OK) != 0) {
      _exit(kCannotRunAsNobody);
    }
    alarm(60);  // a run that computes would take hours: end it
    execl(GXEPLAN_TABLE_BINARY, GXEPLAN_TABLE_BINARY, "--k", "4", "--probg", "0.3", "--c", "1",
          "--or-e", "1.5", "--or-g", "2", "--ror", "2", "--ncases", "100:300:100", "--simulate",
          "100000000", "-o", table.c_str(), "--plot", chart.c_str(), static_cast<char*>(nullptr));
    _exit(kCannotRunAsNobody);
  }
  int raw = 0;
  ASSERT_EQ(waitpid(child, &raw, 0), child);
  if (WIFEXITED(raw) && WEXITSTATUS(raw) == kCannotRunAsNobody) {
    GTEST_SKIP() << "user 'nobody' cannot run the program from here";
  }
  ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << WTERMSIG(raw) << ": it ran the rows";
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  EXPECT_EQ(read_file(err),
            "gxeplan-table: cannot write '" + chart + "': Operation not permitted\n");
  EXPECT_EQ(read_file(table), "old table\n");
  EXPECT_EQ(read_file(chart), "old chart\n");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"p.svg", "t.csv"}));
}

}  // namespace
}  // namespace gxeplan::table
