// Sample-size mode end to end. The sizes were checked with tools/reference_power.py: each
// number of cases is the first whole number at which the independently computed power
// reaches the target (1057 cases give 0.800208 and 1056 give 0.799841; 433 cases at two
// controls per case give 0.900201 and 432 give 0.899538).

#include <gtest/gtest.h>

#include <string>

#include "tests/support/transcript.h"

namespace gxeplan::testing {
namespace {

const std::string kSampleSizePrompts =
    kModeQuestion + lines({kPower0, kK, kProbg, kC, kOretb, kOrgtb, kOrintb});
const std::string kWarning = "Power or sample-size estimate may not be valid !";

struct SampleSizeCase {
  std::string answers;  // power0, k, probg, c, oretb, orgtb, orintb, one per line
  std::string report;
};

class SampleSizeReport : public ::testing::TestWithParam<SampleSizeCase> {};

TEST_P(SampleSizeReport, IsFiveLinesAfterTheOptionalWarning) {
  const SampleSizeCase& c = GetParam();
  const Outcome r = run("s\n" + c.answers + "'n'\n");
  EXPECT_EQ(r.out, kSampleSizePrompts + c.report + lines({kAnother, kStop}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Reports, SampleSizeReport,
    ::testing::Values(SampleSizeCase{"0.8\n4\n0.3\n1\n1.5\n2\n2\n",
                                     lines({"Power     =     .80000", "", "ncases    =       1057",
                                            "ncontrols =       1057", "Total   =       2114"})},
                      SampleSizeCase{"0.9\n2\n0.1\n2\n1.5\n2\n3\n",
                                     lines({"Power     =     .90000", "", "ncases    =        433",
                                            "ncontrols =        866", "Total   =       1299"})},
                      // A null answer keeps the preset target of 0.5.
                      SampleSizeCase{",\n10\n0.05\n1\n1.5\n2\n3\n",
                                     lines({"Power     =     .50000", "", "ncases    =       1028",
                                            "ncontrols =       1028", "Total   =       2056"})},
                      // Rare carriers spread over ten levels leave expected counts below 5.
                      SampleSizeCase{
                          ",\n10\n0.02\n1\n1.5\n2\n3\n",
                          lines({kWarning, "Power     =     .50000", "", "ncases    =       2440",
                                 "ncontrols =       2440", "Total   =       4880"})}));

TEST(SampleSizeMode, ANullAnswerForCasesInTheNextCalculationKeepsTheRoundedNumber) {
  const Outcome r = run("s\n0.8\n4\n0.3\n1\n1.5\n2\n2\n'y'\np\n,\n,\n,\n,\n,\n,\n,\n'n'\n");
  // The power at the 1057 rounded cases, as the power mode computes it (reference 0.800208).
  const std::string second = kModeQuestion +
                             lines({kK, kProbg, kC, kNcases, kOretb, kOrgtb, kOrintb}) +
                             lines({"Power     =     .80021", kAnother, kStop});
  ASSERT_GE(r.out.size(), second.size());
  EXPECT_EQ(r.out.substr(r.out.size() - second.size()), second);
}

// Targets that no number of subjects reaches, or only one beyond the 32-bit counts: one
// line instead of the report, and the dialogue goes on.
struct Unsolvable {
  std::string answers;
  std::string message;
};

class UnsolvableSearch : public ::testing::TestWithParam<Unsolvable> {};

TEST_P(UnsolvableSearch, EndsWithItsMessageAndTheDialogueGoesOn) {
  const Unsolvable& c = GetParam();
  const Outcome r = run("s\n" + c.answers + "'y'\ns\n0.8\n4\n0.3\n1\n1.5\n2\n2\n'n'\n");
  const std::string first = kSampleSizePrompts + lines({c.message, kAnother});
  EXPECT_EQ(r.out.substr(0, first.size()), first);
  EXPECT_NE(r.out.find("ncases    =       1057"), std::string::npos);
  EXPECT_EQ(r.status, 0);
}

const std::string kUnreachable = "The power to be achieved cannot be reached with these values !";
const std::string kTooLarge = "The sample size is too large to compute !";

INSTANTIATE_TEST_SUITE_P(
    Guards, UnsolvableSearch,
    ::testing::Values(Unsolvable{"0.8\n4\n0.3\n1\n1.5\n2\n1\n", kUnreachable},    // no interaction
                      Unsolvable{"0.8\n4\n0.3\n1\n1.5\n2\n0.5\n", kUnreachable},  // power falls
                      Unsolvable{"0.001\n4\n0.3\n1\n1.5\n2\n2\n", kUnreachable},  // below the floor
                      Unsolvable{"0.9\n4\n0.3\n1\n1.5\n2\n1.0001\n", kTooLarge}));  // beyond 2^31

TEST(SampleSizeMode, WithoutInteractionATargetAtTheLevelConvergesAtOnce) {
  // The power is the level at every total, so the first search converges on its first
  // evaluation; the step taken after the second convergence divides by zero and is never
  // used.
  const Outcome r = run("s\n0.025\n4\n0.3\n1\n1.5\n2\n1\n'n'\n");
  EXPECT_EQ(r.out, kSampleSizePrompts +
                       lines({"Power     =     .02500", "", "ncases    =        101",
                              "ncontrols =        101", "Total   =        202", kAnother, kStop}));
}

}  // namespace
}  // namespace gxeplan::testing
