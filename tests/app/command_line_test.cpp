// The command-line face: --help and --version print and succeed, anything else is a usage
// error on standard error with status 2, and no argument runs the calculator unchanged.

#include "app/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/transcript.h"

namespace gxeplan::testing {
namespace {

// Calls run_command_line in process and judges it by its status and its two output streams.
// run_args puts the program name in front of the given arguments, in the place of argv[0], feeds
// the input through a string stream and returns the results as an Outcome. The last test compares
// that output with what run gives for the same answers.
Outcome run_args(std::vector<const char*> args, const std::string& input = "") {
  args.insert(args.begin(), "gxeplan");
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  const int status = run_command_line(static_cast<int>(args.size()), args.data(), in, out, err);
  return {status, out.str(), err.str()};
}

TEST(CommandLine, HelpDescribesTheProgramAndItsExitStatuses) {
  const Outcome r = run_args({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("Usage: gxeplan"), std::string::npos);
  EXPECT_NE(r.out.find("piped"), std::string::npos);
  EXPECT_NE(r.out.find("Exit status"), std::string::npos);
}

TEST(CommandLine, VersionPrintsOneLine) {
  const Outcome r = run_args({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("gxeplan ", 0), 0u);
  // The only line feed must be the last character. Empty output would pass this too, since npos
  // equals size() - 1 when the size is 0, so the prefix check above is needed as well.
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1);
}

TEST(CommandLine, AnyOtherArgumentIsAUsageErrorWithNothingOnStandardOutput) {
  for (const std::vector<const char*>& args :
       {std::vector<const char*>{"-h"}, {"--verbose"}, {"p"}, {"--help", "extra"}, {""}}) {
    // A valid mode answer is waiting, so a calculator started by mistake would leave its prompts
    // in r.out.
    const Outcome r = run_args(args, "p\n");
    EXPECT_EQ(r.status, kUsageStatus);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line";
    EXPECT_EQ(r.err.rfind("gxeplan: ", 0), 0u);
  }
}

TEST(CommandLine, WithoutArgumentsRunsTheCalculator) {
  const std::string answers = "p\n2\n0.5\n1\n1000\n1\n1\n1\n'n'\n";
  const Outcome r = run_args({}, answers);
  const Outcome direct = run(answers);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, direct.out);
}

}  // namespace
}  // namespace gxeplan::testing
