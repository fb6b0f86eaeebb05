// The soundness check that the fuzz target and the property tests apply to every run must
// itself catch each kind of unsound output.

#include "tests/support/output_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/transcript.h"

namespace gxeplan::testing {
namespace {

// Tests check_run, which takes a status and the two output streams and returns an empty string for
// a sound run, otherwise a text. The first test passes it real runs, the second hand-made ones.
// Both compare only with the empty string, so the wording of a complaint is free to change.
TEST(OutputChecks, AcceptWholeDialoguesOfBothModesAndAFailure) {
  for (const char* in : {"p\n4\n0.3\n1\n500\n1.5\n2\n2\n'n'\n",
                         "s\n0.8\n4\n0.3\n1\n1.5\n2\n2\n'n'\n", "p\n4\nlots\n"}) {
    const Outcome r = run(in);
    EXPECT_EQ(check_run(r.status, r.out, r.err), "") << in;
  }
}

TEST(OutputChecks, RejectEachKindOfUnsoundRun) {
  // The sound baseline, where 1057 + 1057 = 2114. It must pass first, or the refusals below would
  // prove nothing.
  const std::string ok = lines({"Power     =     .80000", "", "ncases    =       1057",
                                "ncontrols =       1057", "Total   =       2114"});
  EXPECT_EQ(check_run(0, ok, ""), "");
  EXPECT_NE(check_run(2, ok, ""), "");
  // Line ends come next: a bare line feed, a doubled carriage return and a missing end are each
  // refused.
  EXPECT_NE(check_run(0, "Power     =     .80000\n", ""), "");
  EXPECT_NE(check_run(0, "Power     =     .80000\r\r\n", ""), "");
  EXPECT_NE(check_run(0, "Power     =     .80000", ""), "");
  EXPECT_NE(check_run(0, lines({"Power     =        nan"}), ""), "");
  EXPECT_NE(check_run(0, lines({"Power     =    -.50000"}), ""), "");
  EXPECT_NE(check_run(0, lines({"Power     =    1.50000"}), ""), "");
  EXPECT_NE(check_run(0, lines({"ncases    =         -3"}), ""), "");
  // The total must be the sum of the two counts: 10 + 10 is 20, not 21.
  EXPECT_NE(
      check_run(0,
                lines({"ncases    =         10", "ncontrols =         10", "Total   =         21"}),
                ""),
      "");
  // Status and diagnostic must agree: the same text is refused with status 0 and accepted with
  // status 1.
  EXPECT_NE(check_run(0, ok, kEndOfFile), "");
  EXPECT_EQ(check_run(1, ok, kEndOfFile), "");
  // The diagnostic's form is strict too: a missing code, a missing leading line break and trailing
  // text are refused.
  EXPECT_NE(check_run(1, ok, "\r\nrun-time error : READ(CON)\r\n- end of file\r\n"), "");
  EXPECT_NE(check_run(1, ok, "run-time error 101: READ(CON)\r\n- end of file\r\n"), "");
  EXPECT_NE(check_run(1, ok, kEndOfFile + "more"), "");
}

}  // namespace
}  // namespace gxeplan::testing
