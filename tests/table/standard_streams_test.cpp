// The built program and its own standard streams: a closed standard output is reported
// before anything is computed, and never lends its descriptor to a file; a file named by
// a path that leads to standard output is standard output as it stands, appending when it
// appends; and a link in /dev is never renamed over.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "tests/support/spawned_program.h"

namespace gxeplan {
namespace {

using testing_support::Capture;
using testing_support::kClosed;
using testing_support::kDevNull;
using testing_support::read_file;
using testing_support::ScratchDir;
using testing_support::SpawnedProgram;
using testing_support::Streams;
using testing_support::write_plain_file;

const std::vector<std::string> kTable = {"--k",   "4",      "--probg",  "0.3",        "--c",
                                         "1",     "--or-e", "1.5",      "--or-g",     "2",
                                         "--ror", "2",      "--ncases", "100:300:100"};

std::vector<std::string> with(const std::vector<std::string>& more) {
  std::vector<std::string> args = kTable;
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

int run(const std::vector<std::string>& args, Streams streams) {
  SpawnedProgram program(GXEPLAN_TABLE_BINARY, args, streams);
  return program.started() ? program.wait() : -1;
}

// The table as the program writes it to a plain file.
std::string expected_table() {
  ScratchDir dir;
  Capture out(dir.file("table.txt"));
  EXPECT_EQ(run(kTable, {kDevNull, out.fd(), kDevNull}), 0);
  return out.text();
}

TEST(StandardStreams, AClosedStandardOutputIsReportedBeforeAnyFileIsTouched) {
  ScratchDir dir;
  Capture err(dir.file("err.txt"));
  ScratchDir files;
  write_plain_file(files.file("x.svg"), "old chart\n");
  EXPECT_EQ(run(with({"--plot", files.file("x.svg")}), {kDevNull, kClosed, err.fd()}), 1);
  EXPECT_EQ(err.text(), "gxeplan-table: cannot write standard output: Bad file descriptor\n");
  EXPECT_EQ(files.names(), std::vector<std::string>{"x.svg"});
  EXPECT_EQ(read_file(files.file("x.svg")).substr(0, 100), "old chart\n");
}

// Without descriptor 1, /dev/stdout would lead to whatever file took it: the chart's
// temporary.
TEST(StandardStreams, AnOutputFileThatIsAClosedStandardOutputIsReportedAtOnce) {
  ScratchDir dir;
  Capture err(dir.file("err.txt"));
  ScratchDir files;
  EXPECT_EQ(run(with({"--plot", files.file("x.svg"), "-o", "/dev/stdout"}),
                {kDevNull, kClosed, err.fd()}),
            1);
  EXPECT_EQ(err.text(), "gxeplan-table: cannot write '/dev/stdout': Bad file descriptor\n");
  EXPECT_TRUE(files.names().empty());
}

// As `gxeplan-table ... -o /dev/stdout >> r.log`, and with r.log named twice.
TEST(StandardStreams, AFileThatIsStandardOutputIsWrittenThroughItAndKeepsAppending) {
  const std::string table = expected_table();
  ScratchDir dir;
  const std::string log = dir.file("r.log");
  for (const std::string& name : {std::string("/dev/stdout"), log}) {
    write_plain_file(log, "earlier\n");
    {
      Capture out(log, true);
      EXPECT_EQ(run(with({"-o", name}), {kDevNull, out.fd(), kDevNull}), 0) << name;
    }
    EXPECT_EQ(read_file(log), "earlier\n" + table) << name;
    EXPECT_EQ(dir.names(), std::vector<std::string>{"r.log"}) << name;
  }
}

// As `gxeplan-table ... --plot x.svg > x.svg`: the chart and the table would share x.svg.
TEST(StandardStreams, AChartOnTheStandardOutputThatTakesTheTableIsRefused) {
  ScratchDir dir;
  Capture err(dir.file("err.txt"));
  const std::string chart = dir.file("x.svg");
  Capture out(chart);
  EXPECT_EQ(run(with({"--plot", chart}), {kDevNull, out.fd(), err.fd()}), 2);
  EXPECT_EQ(err.text(),
            "gxeplan-table: --plot names standard output, where the table goes: give the table "
            "a file with -o\n");
  EXPECT_EQ(out.text(), "");
}

// What the child of the next test reports, as its exit status.
enum Report : int {
  kKept = 0,
  kNoNamespace = 10,
  kNoDeletedFile,
  kNoProgram,
  kProgramFailed,
  kLinkReplaced,
  kTableLost,
};

// In a mount namespace of its own, where /dev is a fresh tmpfs holding only the link
// /dev/stdout -> /proc/self/fd/1, the program writes -o /dev/stdout with its standard
// output a deleted file: a path whose link cannot be resolved to a file by name. Renaming
// a temporary over it would replace the link, for every process that uses this /dev.
Report write_through_the_link_in_a_private_dev(const std::string& table) {
  if (unshare(CLONE_NEWNS) != 0) return kNoNamespace;
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return kNoNamespace;
  if (mount("tmpfs", "/dev", "tmpfs", 0, "mode=0755") != 0) return kNoNamespace;
  if (symlink("/proc/self/fd/1", "/dev/stdout") != 0) return kNoNamespace;
  char name[] = "/tmp/gxeplan-deleted-stdout-XXXXXX";
  const int out = mkstemp(name);
  if (out < 0 || unlink(name) != 0) return kNoDeletedFile;
  const pid_t pid = fork();
  if (pid < 0) return kNoProgram;
  if (pid == 0) {
    dup2(out, 1);
    const int null = open("/proc/self/fd/0", O_RDONLY);  // stays open: no /dev/null here
    if (null >= 0) dup2(null, 2);
    std::vector<std::string> args = with({"-o", "/dev/stdout"});
    args.insert(args.begin(), GXEPLAN_TABLE_BINARY);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int raw = 0;
  if (waitpid(pid, &raw, 0) != pid || !WIFEXITED(raw) || WEXITSTATUS(raw) != 0) {
    return kProgramFailed;
  }
  struct stat link {};
  if (lstat("/dev/stdout", &link) != 0 || !S_ISLNK(link.st_mode)) return kLinkReplaced;
  std::string written(table.size() + 1, '\0');
  const ssize_t got = pread(out, written.data(), written.size(), 0);
  if (got != static_cast<ssize_t>(table.size()) || written.compare(0, table.size(), table) != 0) {
    return kTableLost;
  }
  return kKept;
}

TEST(StandardStreams, ALinkInDevThatLeadsToADeletedStandardOutputIsNeverReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, for a mount namespace with its own /dev";
  const std::string table = expected_table();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(write_through_the_link_in_a_private_dev(table));
  int raw = 0;
  ASSERT_EQ(waitpid(child, &raw, 0), child);
  ASSERT_TRUE(WIFEXITED(raw));
  const int report = WEXITSTATUS(raw);
  if (report == kNoNamespace) GTEST_SKIP() << "no private mount namespace (unshare -m) here";
  EXPECT_NE(report, kLinkReplaced) << "/dev/stdout was replaced by a file";
  EXPECT_EQ(report, kKept);
}

}  // namespace
}  // namespace gxeplan
