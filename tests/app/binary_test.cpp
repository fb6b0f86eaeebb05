// The built program run as a user runs it: bytes on its standard input from a file, the
// exact bytes of its standard output and standard error, and its exit status.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gxeplan/version.h"
#include "tests/support/transcript.h"

extern char** environ;

namespace gxeplan::testing {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

class Binary : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("gxeplan-binary-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the program with the given standard input and returns its output and status.
  Outcome run_binary(const std::string& input, const std::string& args = "") {
    { std::ofstream(dir_ / "in", std::ios::binary) << input; }
    return run_binary_from(dir_ / "in", args);
  }

  Outcome run_binary_from(const fs::path& input, const std::string& args = "") {
    return run_redirected("<'" + input.string() + "' >'" + (dir_ / "out").string() + "'", args);
  }

  // The program with the shell's redirections of its standard input and output, such as
  // "<&-" for a closed input; standard error is captured.
  Outcome run_redirected(const std::string& redirections, const std::string& args = "") {
    { std::ofstream(dir_ / "out", std::ios::binary | std::ios::trunc); }
    const std::string cmd = std::string("'") + GXEPLAN_BINARY + "' " + args + " " + redirections +
                            " 2>'" + (dir_ / "err").string() + "'";
    const int raw = std::system(cmd.c_str());
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return {status, slurp(dir_ / "out"), slurp(dir_ / "err")};
  }

  fs::path answers(const std::string& input) {
    { std::ofstream(dir_ / "in", std::ios::binary) << input; }
    return dir_ / "in";
  }

  fs::path dir_;
};

// Runs the program on the descriptors given as its standard input and output, standard
// error going to err_path, and returns the exit status, or 128 + the signal that ended it.
int run_on(int in, int out, const std::string& err_path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // Whatever the test runner does with SIGPIPE, the program starts with the default.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  std::string program = GXEPLAN_BINARY;
  char* argv[] = {program.data(), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return -1;
  int raw = 0;
  while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

TEST_F(Binary, StopsWithStatusZeroAndWritesTheSameBytesAsInProcess) {
  const std::string answers = "p\n2\n0.5\n1\n1000\n1\n1\n1\n'n'\n";
  const Outcome r = run_binary(answers);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, run(answers).out);
  EXPECT_EQ(r.out.substr(r.out.size() - 28), kStop + "\r\n");
}

TEST_F(Binary, EndsWithStatusOneAndTheDiagnosticOnStandardError) {
  const Outcome r = run_binary("p\n4\n0.3\nlots\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, diagnostic(104, "invalid real"));
  EXPECT_EQ(r.out, kModeQuestion + lines({kK, kProbg, kC}));
}

TEST_F(Binary, EmptyInputIsTheEndOfFile) {
  const Outcome r = run_binary("");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, kEndOfFile);
  EXPECT_EQ(r.out, kModeQuestion);
}

TEST_F(Binary, AnInputThatNeverEndsItsLineIsRefusedAtOnce) {
  const Outcome r = run_binary_from("/dev/zero");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, diagnostic(110, "line too long"));
  EXPECT_EQ(r.out, kModeQuestion);
}

// A closed descriptor and a folder: the reads fail (EBADF, EISDIR), which is an input
// failure of its own, not a crash.
TEST_F(Binary, AnInputThatCannotBeReadEndsWithTheReadErrorDiagnostic) {
  const std::string out = " >'" + (dir_ / "out").string() + "'";
  for (const std::string& input : {std::string("<&-"), "<'" + dir_.string() + "'"}) {
    const Outcome r = run_redirected(input + out);
    EXPECT_EQ(r.status, 1) << input;
    EXPECT_EQ(r.err, diagnostic(111, "read error")) << input;
    EXPECT_EQ(r.out, kModeQuestion) << input;
  }
}

// /dev/full fails every write as a full disk does; the first prompt cannot be written,
// so not one answer is read.
TEST_F(Binary, AnOutputThatCannotBeWrittenStopsAtOnceWithStatusOneAndOneLine) {
  const std::string input = "<'" + answers("p\n4\n0.3\n1\n500\n1.5\n2\n2\n'n'\n").string() + "'";
  const std::pair<std::string, std::string> cases[] = {
      {">/dev/full", "No space left on device"},
      {">&-", "Bad file descriptor"},
  };
  for (const auto& [output, reason] : cases) {
    for (const std::string args : {"", "--help", "--version"}) {
      const Outcome r = run_redirected(input + " " + output, args);
      EXPECT_EQ(r.status, 1) << output << " " << args;
      EXPECT_EQ(r.err, "gxeplan: cannot write standard output: " + reason + "\n")
          << output << " " << args;
    }
  }
}

// As for any program whose reader went away: ended by SIGPIPE, silently.
TEST_F(Binary, AClosedPipeEndsTheProgramBySigpipe) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  close(ends[0]);
  const int in = open(answers("p\n4\n0.3\n1\n500\n1.5\n2\n2\n'n'\n").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(in, 0);
  const int status = run_on(in, ends[1], (dir_ / "err").string());
  close(in);
  close(ends[1]);
  EXPECT_EQ(status, 128 + SIGPIPE);
  EXPECT_EQ(slurp(dir_ / "err"), "");
}

TEST_F(Binary, HelpAndVersionAreTheseBytes) {
  const Outcome help = run_binary("", "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out,
            "Usage: gxeplan [--help | --version]\n"
            "\n"
            "Plans case-control studies of gene-environment interaction: the power of the\n"
            "interaction test for a given number of cases, or the numbers of cases and controls\n"
            "needed for a target power. gxeplan-table plans whole grids of designs at once.\n"
            "\n"
            "gxeplan takes no other arguments. It asks its questions on the terminal, one per\n"
            "line, and reads the answers from standard input, so the answers can also be piped\n"
            "in or read from a file:  gxeplan < answers.txt\n"
            "The answer to the another-calculation question goes in apostrophes: 'y' or 'n'.\n"
            "\n"
            "Exit status:\n"
            "  0  after \"Stop - Program terminated.\"\n"
            "  1  an answer could not be read, or the input ended (diagnostic on standard error),\n"
            "     or standard output could not be written\n"
            "  2  the command line could not be used\n");
  const Outcome version = run_binary("", "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "gxeplan " + std::string(kVersion) + "\n");
}

TEST_F(Binary, AnswersHelpAndRefusesAnUnknownArgumentWithStatusTwo) {
  const Outcome help = run_binary("", "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: gxeplan"), std::string::npos);
  const Outcome bad = run_binary("p\n", "--frobnicate");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_NE(bad.err.find("--frobnicate"), std::string::npos);
}

}  // namespace
}  // namespace gxeplan::testing
