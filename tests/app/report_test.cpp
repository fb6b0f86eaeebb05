// The report of whole calculations, byte for byte. The expected powers come from
// tools/reference_power.py, which computes them by a route independent of the engine
// (cell probabilities from the odds, Gauss-Jordan inverse, math.erfc); they agree with the
// engine far below the five printed decimals.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/transcript.h"

namespace gxeplan::testing {
namespace {

std::string power_mode_dialogue(const std::string& answers_after_mode) {
  return "p\n" + answers_after_mode + "'n'\n";
}

const std::string kPowerModePrompts =
    kModeQuestion + lines({kK, kProbg, kC, kNcases, kOretb, kOrgtb, kOrintb});

struct PowerCase {
  std::string answers;  // k, probg, c, ncases, oretb, orgtb, orintb, one per line
  std::string report;   // the lines between the last prompt and the another question
};

class PowerReport : public ::testing::TestWithParam<PowerCase> {};

TEST_P(PowerReport, IsOneLineAfterTheOptionalWarning) {
  const PowerCase& c = GetParam();
  const Outcome r = run(power_mode_dialogue(c.answers));
  EXPECT_EQ(r.out, kPowerModePrompts + c.report + lines({kAnother, kStop}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

const std::string kWarning = "Power or sample-size estimate may not be valid !";

INSTANTIATE_TEST_SUITE_P(
    Reports, PowerReport,
    ::testing::Values(
        // reference 0.491562002586, every cell well filled
        PowerCase{"4\n0.3\n1\n500\n1.5\n2\n2\n", lines({"Power     =     .49156"})},
        // reference 0.093115045018; 50 cases leave carrier cells below 5
        PowerCase{"4\n0.3\n1\n50\n1.5\n2\n2\n", lines({kWarning, "Power     =     .09312"})},
        // reference 0.632923248513, two controls per case
        PowerCase{"4\n0.3\n2\n300\n1.2\n1.5\n2.5\n", lines({"Power     =     .63292"})},
        // no interaction: the upper tail at the critical value
        PowerCase{"2\n0.5\n1\n1000\n1\n1\n1\n", lines({"Power     =     .02500"})},
        // a power that rounds to 1 has its digit before the point
        PowerCase{"4\n0.3\n1\n100000\n1.5\n2\n5\n", lines({"Power     =    1.00000"})},
        // a protective interaction with many cases: the upper tail is below 0.000005
        PowerCase{"4\n0.3\n1\n5000\n1.5\n2\n0.5\n", lines({"Power     =     .00000"})}));

TEST(PowerReport, ValuesBeyondTheModelGetOneLineAndTheDialogueGoesOn) {
  // c of 1e300 with 2^31 - 1 cases makes the total overflow; c of 1e-300 leaves no
  // controls in any cell.
  for (const char* answers :
       {"4\n0.3\n1e300\n2147483647\n1.5\n2\n2\n", "4\n0.3\n1e-300\n500\n1.5\n2\n2\n",
        "2\n0.5\n1\n2147483647\n1e300\n1e-300\n1e300\n"}) {
    const Outcome r = run(power_mode_dialogue(answers));
    EXPECT_EQ(r.out, kPowerModePrompts +
                         lines({"Power cannot be computed for these values !", kAnother, kStop}))
        << answers;
    EXPECT_EQ(r.status, 0);
  }
}

}  // namespace
}  // namespace gxeplan::testing
