// The simulated power of each test, as the analyst's analysis of every simulated study
// gives it, against the asymptotic power the planner reports: the two agree within four
// Monte Carlo standard errors on designs of every genotype model and exposure kind, for
// one tail and for both; and where the asymptotic power is known to be off, the test
// shows by how much instead of widening its tolerance.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "solve/simulate_row.h"
#include "solve/solve.h"
#include "solve/tests.h"
#include "tests/support/study_builder.h"

namespace gxeplan {
namespace {

using G = GenotypeModel;
using E = ExposureKind;

constexpr std::uint64_t kSeed = 2024;
// The simulated power is binomial over the studies: four standard errors of it at the
// asymptotic power.
constexpr double kStandardErrors = 4.0;

double standard_error(double power, std::int32_t studies) {
  return std::sqrt(power * (1.0 - power) / studies);
}

DesignRow design(G genotype, double p, E exposure, double k_or_prevalence, double orge, double c,
                 double oretb, double orgtb, double orintb) {
  DesignRow row;
  set_genotype_and_exposure(row, genotype, p, exposure, k_or_prevalence);
  row.orge = orge;
  row.c = c;
  row.oretb = oretb;
  row.orgtb = orgtb;
  row.orintb = orintb;
  return row;
}

std::string name_of(const DesignRow& row) {
  return std::string(genotype_name(row.genotype)) + " by " +
         std::string(exposure_name(row.exposure)) + ", " + std::string(test_name(row.test)) + ", " +
         std::string(tail_name(row.tail)) + ", ROR " + std::to_string(row.orintb);
}

struct Agreement {
  const char* name;
  DesignRow design;
  // The score test (wald-null) is left out where its asymptotic power is known to be off
  // (WaldNullPower below).
  bool score_test = true;
};

// Main effects and interactions of a size where the tests' asymptotic powers are meant to
// hold; every genotype model and exposure kind, an association among controls in one.
// Each design is taken to the cases that give each test and tail a power of 0.7, with
// the ROR as given for the upper tail and its inverse (a protective interaction) for both
// tails, so that each tail's own rejection region carries the power. At these sizes no
// fit fails.
const Agreement kAgreements[] = {
    {"CarrierQuantiles", design(G::carrier, 0.3, E::quantiles, 4, 1, 1, 1.5, 1.3, 1.5)},
    {"DominantBinary", design(G::dominant, 0.25, E::binary, 0.3, 1, 1, 1.5, 1.3, 1.5)},
    // The score test's own large-sample power (tools/score_test_reference.py) is 0.720 for
    // the upper tail and 0.673 for both where the planner says 0.7 (shown below).
    {"RecessiveBinary", design(G::recessive, 0.4, E::binary, 0.4, 1, 1, 1.3, 1.2, 1.5), false},
    {"AdditiveBinaryAssociated", design(G::additive, 0.3, E::binary, 0.4, 1.5, 1, 1.4, 1.2, 1.4)},
    {"AdditiveQuantiles", design(G::additive, 0.3, E::quantiles, 4, 1, 1, 1.5, 1.2, 1.4)},
    {"CarrierNormal", design(G::carrier, 0.3, E::normal, 0, 1, 1, 1.2, 1.2, 1.5)},
};

constexpr std::int32_t kAgreementStudies = 2000;
constexpr double kTargetPower = 0.7;

// One design and one test: each its own test, so that they run side by side.
struct AgreementCase {
  const Agreement* agreement;
  TestKind test;
};

std::vector<AgreementCase> agreement_cases() {
  std::vector<AgreementCase> cases;
  for (const Agreement& a : kAgreements) {
    for (TestKind test : {TestKind::wald_null, TestKind::wald, TestKind::lrt, TestKind::case_only,
                          TestKind::score, TestKind::joint}) {
      if (test == TestKind::wald_null && !a.score_test) continue;
      if (test == TestKind::case_only && a.design.orge != 1.0) continue;
      cases.push_back({&a, test});
    }
  }
  return cases;
}

class SimulatedAnalysis : public testing::TestWithParam<AgreementCase> {};

// At the fixed alternative's accuracy (wald-null is the calculator's formula under
// either); the joint test has no tail but both.
TEST_P(SimulatedAnalysis, AgreesWithTheAsymptoticPowerForOneTailAndBoth) {
  const AgreementCase& c = GetParam();
  for (Tail tail : {Tail::upper, Tail::both}) {
    if (c.test == TestKind::joint && tail != Tail::both) continue;
    DesignRow row = c.agreement->design;
    row.test = c.test;
    row.tail = tail;
    row.approximation = Approximation::fixed;
    if (tail == Tail::both) row.orintb = 1.0 / row.orintb;
    row.power0 = kTargetPower;
    SCOPED_TRACE(name_of(row));
    const RowResult found = solve_sample_size(row);
    ASSERT_EQ(found.status, RowStatus::ok);
    const RowSimulation s = simulate_row(row, found, Solve::sample_size, kAgreementStudies, kSeed);
    ASSERT_TRUE(s.done);
    EXPECT_EQ(s.failed, 0);
    EXPECT_NEAR(s.power, found.power,
                kStandardErrors * standard_error(found.power, kAgreementStudies))
        << found.ncases << " cases";
  }
}

INSTANTIATE_TEST_SUITE_P(Designs, SimulatedAnalysis, testing::ValuesIn(agreement_cases()),
                         [](const testing::TestParamInfo<AgreementCase>& param) {
                           std::string test(test_name(param.param.test));
                           test.erase(std::remove(test.begin(), test.end(), '-'), test.end());
                           return std::string(param.param.agreement->name) + "_" + test;
                         });

struct Shown {
  DesignRow design;
  std::int64_t ncases;
  std::int32_t studies;
  double asymptotic;  // the planner's power, checked here to be what it says
  double reference;   // the analysis' own power by another route, or NaN
};

RowSimulation simulate_power_row(const Shown& s, RowResult& result) {
  result = solve_power(s.design);
  EXPECT_EQ(result.status, RowStatus::ok);
  EXPECT_NEAR(result.power, s.asymptotic, 5e-5);
  return simulate_row(s.design, result, Solve::power, s.studies, kSeed);
}

// The planner's wald-null power is the calculator's: the estimate's variance under the
// model without interaction with the main effects kept sets the cut-off, the
// alternative's sets the spread. The score test an analyst runs refers its statistic to
// the fit without interaction of the study itself, whose main effects move to absorb part
// of the interaction; where the main effects are strong or the exposure is normal, that
// fit differs from the planner's model without interaction, and the score test's power
// differs from the planner's by several points in either direction, at any size. Its
// own large-sample power (tools/score_test_reference.py: the fit without interaction to
// the alternative's expected counts, the score's mean and variance from the cases' and
// controls' terms) is what the simulation finds.
TEST(WaldNullPower, IsNotTheScoreTestsWhereTheFitWithoutInteractionMovesTheMainEffects) {
  DesignRow strong = design(G::carrier, 0.4, E::quantiles, 2, 1, 2, 0.25, 0.25, 1.8);
  strong.ncases = 1200;
  DesignRow normal = design(G::dominant, 0.3, E::normal, 0, 1, 1, 1.5, 1.3, 1.5);
  normal.ncases = 382;
  DesignRow recessive = design(G::recessive, 0.4, E::binary, 0.4, 1, 1, 1.3, 1.2, 1.0 / 1.5);
  recessive.tail = Tail::both;
  recessive.ncases = 2199;
  const Shown cases[] = {
      {strong, 1200, 10000, 0.78442, 0.848862},
      {normal, 382, 10000, 0.75049, 0.713303},
      {recessive, 2199, 10000, 0.70010, 0.672980},
  };
  for (const Shown& c : cases) {
    SCOPED_TRACE(name_of(c.design));
    RowResult result;
    const RowSimulation s = simulate_power_row(c, result);
    ASSERT_TRUE(s.done);
    const double se = standard_error(c.reference, c.studies);
    EXPECT_NEAR(s.power, c.reference, kStandardErrors * se);
    EXPECT_GT(std::fabs(s.power - result.power), kStandardErrors * se);
  }
}

// The case-only test at 90 cases of a normal exposure: the linear regression of the
// exposure on the coding, whose statistic is nearly a t statistic, holds its fixed
// alternative's power (0.777) within half a point of its analysis' (100,000 studies:
// 0.7737 ± 0.0013). The logistic regression of the coding on the exposure, which the
// planner took before, gave 0.716 where its own analysis rejected 75 % of the studies.
TEST(CaseOnlyPower, TheLinearRegressionHoldsItsPowerAtAFewDozenCasesOfANormalExposure) {
  DesignRow row = design(G::carrier, 0.3, E::normal, 0, 1, 1, 1.2, 1.2, 1.8);
  row.test = TestKind::case_only;
  row.approximation = Approximation::fixed;
  row.ncases = 90;
  const Shown shown{row, 90, 20000, 0.77650, std::nan("")};
  RowResult result;
  const RowSimulation s = simulate_power_row(shown, result);
  ASSERT_TRUE(s.done);
  EXPECT_EQ(s.failed, 0);
  EXPECT_NEAR(s.power, result.power, 0.005 + 2.0 * s.power_se);
}

// A strong protective interaction (ROR 1/6) at a rare exposure: in 12 % of the studies so
// few cases are exposed carriers that the fit with the interaction has no maximum. Those
// studies count as failed and as not rejecting (sim_failed tells how many), and the
// simulated power, 0.61, falls 0.09 below the asymptotic 0.70; the studies analysed reject
// in 70 % of cases, so the failures alone make the gap.
TEST(FailedFits, CountAsNotRejectingAndPullTheSimulatedPowerDown) {
  DesignRow row = design(G::carrier, 0.2, E::binary, 0.2, 1, 1, 1, 1, 1.0 / 6.0);
  row.test = TestKind::lrt;
  row.tail = Tail::both;
  row.ncases = 295;
  const Shown shown{row, 295, 4000, 0.70114, std::nan("")};
  RowResult result;
  const RowSimulation s = simulate_power_row(shown, result);
  ASSERT_TRUE(s.done);
  EXPECT_GT(s.failed, shown.studies / 20);
  EXPECT_LT(s.power, result.power - kStandardErrors * standard_error(result.power, shown.studies));
}

}  // namespace
}  // namespace gxeplan
