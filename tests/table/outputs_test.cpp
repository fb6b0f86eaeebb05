// The files of one run replace theirs all or none: a target that the run could not
// replace is known before any row is solved, a rename that fails at the end puts back the
// file already replaced, two names of one file are refused, and another user's link in a
// shared folder is not followed.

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
#include "tests/support/spawned_program.h"
#include "tests/table/in_process_table.h"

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

// Two names of one file, given to --output and --plot, would have the second rename replace
// the first file: the table lost, the chart in its place. Before the file exists, a link to
// it is one of its names as much as ./x.svg is.
TEST(SameFile, NamesOfOneFileAreKnownWhetherItExistsOrNot) {
  ScratchDir dir;
  ASSERT_EQ(mkdir(dir.file("d").c_str(), 0755), 0);
  write_plain_file(dir.file("e.csv"), "existing\n");
  ASSERT_EQ(link(dir.file("e.csv").c_str(), dir.file("hard.csv").c_str()), 0);
  ASSERT_EQ(symlink("x.svg", dir.file("y.svg").c_str()), 0);
  ASSERT_EQ(symlink("z.svg", dir.file("a.svg").c_str()), 0);
  ASSERT_EQ(symlink("z.svg", dir.file("b.csv").c_str()), 0);
  ASSERT_EQ(symlink("b.csv", dir.file("c.svg").c_str()), 0);
  ASSERT_EQ(symlink("missing/x.svg", dir.file("nowhere.svg").c_str()), 0);
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"x.svg", "./x.svg", true},  {"x.svg", "d/../x.svg", true},
      {"x.svg", "y.svg", true},  // y.svg -> x.svg, neither there
      {"a.svg", "b.csv", true},  // both -> z.svg
      {"c.svg", "z.svg", true},  // c.svg -> b.csv -> z.svg
      {"e.csv", "hard.csv", true}, {"x.svg", "w.svg", false},
      {"e.csv", "x.svg", false},   {"nowhere.svg", "x.svg", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(same_file(dir.file(c.a), dir.file(c.b)), c.same) << c.a << " and " << c.b;
    EXPECT_EQ(same_file(dir.file(c.b), dir.file(c.a)), c.same) << c.b << " and " << c.a;
  }
}

TEST(SameFile, ALinkToTheTableNotYetWrittenIsRefusedAsTheChartsName) {
  ScratchDir dir;
  ASSERT_EQ(symlink("x.svg", dir.file("y.svg").c_str()), 0);
  const TableOutcome o = run_in_process({"--k",      "4",
                                         "--probg",  "0.3",
                                         "--c",      "1",
                                         "--or-e",   "1.5",
                                         "--or-g",   "2",
                                         "--ror",    "2",
                                         "--ncases", "500",
                                         "-o",       dir.file("x.svg"),
                                         "--plot",   dir.file("y.svg"),
                                         "--format", "csv"});
  EXPECT_EQ(o.status, kUsageStatus);
  EXPECT_EQ(o.err,
            "gxeplan-table: --plot and --output name the same file '" + dir.file("y.svg") + "'\n");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"y.svg"});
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

// Root's run writing into a shared folder (/tmp) where another user has put a link named as
// the table, to a file of root's: the link is not followed, as the kernel's
// fs.protected_symlinks would not follow it, and the file it names stays as it was.
TEST(RunOutputs, AnotherUsersLinkInAStickyFolderIsRefusedAndItsFileKept) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to make a link that belongs to another user";
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user 'nobody' to own the link";
  ScratchDir dir;
  const std::string shared = dir.file("st");
  ASSERT_EQ(mkdir(shared.c_str(), 01777), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  const std::string victim = dir.file("victim.csv");
  write_plain_file(victim, "victim\n");
  const std::string table = shared + "/results.csv";
  ASSERT_EQ(symlink(victim.c_str(), table.c_str()), 0);
  if (lchown(table.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
    GTEST_SKIP() << "cannot give a link to another user here";
  }
  ScratchDir logs;
  testing_support::Capture err(logs.file("err.txt"));
  testing_support::SpawnedProgram program(
      GXEPLAN_TABLE_BINARY,
      {"--k", "4", "--probg", "0.3", "--c", "1", "--or-e", "1.5", "--or-g", "2", "--ror", "2",
       "--ncases", "500", "-o", table},
      {testing_support::kDevNull, testing_support::kDevNull, err.fd()});
  ASSERT_TRUE(program.started());
  EXPECT_EQ(program.wait(), 1);
  EXPECT_EQ(err.text(), "gxeplan-table: cannot write '" + table + "': Permission denied\n");
  EXPECT_EQ(read_file(victim), "victim\n");
  struct stat status {};
  ASSERT_EQ(lstat(table.c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"st", "victim.csv"}));
}

}  // namespace
}  // namespace gxeplan::table
