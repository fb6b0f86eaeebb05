// The built program run as a user runs it: bytes on its standard input from a file, the
// exact bytes of its standard output and standard error, and its exit status.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "gxeplan/version.h"
#include "tests/support/transcript.h"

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
    const std::string cmd = std::string("'") + GXEPLAN_BINARY + "' " + args + " <'" +
                            input.string() + "' >'" + (dir_ / "out").string() + "' 2>'" +
                            (dir_ / "err").string() + "'";
    const int raw = std::system(cmd.c_str());
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return {status, slurp(dir_ / "out"), slurp(dir_ / "err")};
  }

  fs::path dir_;
};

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

TEST_F(Binary, HelpAndVersionAreTheseBytes) {
  const Outcome help = run_binary("", "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out,
            "Usage: gxeplan [--help | --version]\n"
            "\n"
            "Plans case-control studies of gene-environment interaction: the power of the\n"
            "interaction test for a given number of cases, or the numbers of cases and controls\n"
            "needed for a target power.\n"
            "\n"
            "gxeplan takes no other arguments. It asks its questions on the terminal, one per\n"
            "line, and reads the answers from standard input, so the answers can also be piped\n"
            "in or read from a file:  gxeplan < answers.txt\n"
            "The answer to the another-calculation question goes in apostrophes: 'y' or 'n'.\n"
            "\n"
            "Exit status:\n"
            "  0  after \"Stop - Program terminated.\"\n"
            "  1  an answer could not be read, or the input ended (diagnostic on standard error)\n"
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
