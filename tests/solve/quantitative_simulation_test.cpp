// The simulated power of a quantitative trait's tests, each study drawn subject by subject
// from the population and fitted by least squares, against the asymptotic power the planner
// reports at the fixed alternative: within four Monte Carlo standard errors on designs of
// every genotype model and exposure kind, with and without an association, for one tail and
// for both, at the subjects that give each test a power of 0.7. The simulations of 100,000
// studies per design (tools/quantitative-simulations) hold the planner's figures closer; the
// studies here are fewer, so that the test takes a few seconds.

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

constexpr std::uint64_t kSeed = 2025;
constexpr double kStandardErrors = 4.0;
constexpr std::int32_t kStudies = 4000;
constexpr double kTargetPower = 0.7;

DesignRow trait(G genotype, double p, E exposure, double k_or_prevalence, double orge,
                double beta_g, double beta_e, double beta_ge) {
  DesignRow row;
  row.outcome = Outcome::quantitative;
  set_genotype_and_exposure(row, genotype, p, exposure, k_or_prevalence);
  row.orge = orge;
  row.beta_g = beta_g;
  row.beta_e = beta_e;
  row.beta_ge = beta_ge;
  row.approximation = Approximation::fixed;
  row.power0 = kTargetPower;
  return row;
}

struct Design {
  const char* name;
  DesignRow row;
};

// Effects of a size where the expected design and the sample's part (the local and the
// fixed figures differ by one to fifteen points in the large ones).
const Design kDesigns[] = {
    {"CarrierQuantiles", trait(G::carrier, 0.3, E::quantiles, 4, 1, 0.2, 0.3, 0.6)},
    {"DominantBinary", trait(G::dominant, 0.25, E::binary, 0.3, 1, 0, 0, 0.5)},
    {"RecessiveBinary", trait(G::recessive, 0.3, E::binary, 0.4, 1, 0.3, 0, 0.8)},
    {"AdditiveQuantiles", trait(G::additive, 0.3, E::quantiles, 5, 1, 0, 0, 0.5)},
    {"AdditiveNormal", trait(G::additive, 0.2, E::normal, 0, 1, 0, 0.5, 0.2)},
    {"AdditiveBinaryAssociated", trait(G::additive, 0.3, E::binary, 0.4, 2, 0.2, 0, 0.3)},
    {"DominantNormalAssociated", trait(G::dominant, 0.25, E::normal, 0, 1.5, 0.1, 0, 0.25)},
    {"RecessiveNormalLarge", trait(G::recessive, 0.2, E::normal, 0, 1, 0, 0, 1.0)},
};

struct Case {
  const Design* design;
  TestKind test;
};

std::vector<Case> cases() {
  std::vector<Case> out;
  for (const Design& d : kDesigns) {
    for (TestKind test : {TestKind::wald, TestKind::lrt, TestKind::score, TestKind::joint}) {
      out.push_back({&d, test});
    }
  }
  return out;
}

class QuantitativeSimulation : public testing::TestWithParam<Case> {};

TEST_P(QuantitativeSimulation, AgreesWithTheFixedAlternativesPowerForOneTailAndBoth) {
  const Case& c = GetParam();
  for (Tail tail : {Tail::upper, Tail::both}) {
    if (c.test == TestKind::joint && tail != Tail::both) continue;
    DesignRow row = c.design->row;
    row.test = c.test;
    row.tail = tail;
    // The interaction of the other sign for both tails, so that the lower tail's region
    // carries the power.
    if (tail == Tail::both) row.beta_ge = -row.beta_ge;
    SCOPED_TRACE(std::string(c.design->name) + ", tail " + std::string(tail_name(tail)));
    const RowResult found = solve_row(row, {Solve::sample_size});
    ASSERT_EQ(found.status, RowStatus::ok);
    const RowSimulation s = simulate_row(row, found, Solve::sample_size, kStudies, kSeed);
    ASSERT_TRUE(s.done);
    const double se = std::sqrt(found.power * (1.0 - found.power) / kStudies);
    EXPECT_NEAR(s.power, found.power, kStandardErrors * se) << found.nsubjects << " subjects";
  }
}

INSTANTIATE_TEST_SUITE_P(Designs, QuantitativeSimulation, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& param) {
                           return std::string(param.param.design->name) + "_" +
                                  std::string(test_name(param.param.test));
                         });

// Without interaction each test rejects its share of the studies: the t and F tests their
// nominal 5 % exactly, whatever the sample's covariates; the score test, its statistic
// n·F/(nu + F) referred to the normal, 5.15 % at 200 subjects, as the planner says.
TEST(QuantitativeSimulation, WithoutInteractionEachTestHasItsSize) {
  DesignRow row = kDesigns[2].row;
  row.beta_ge = 0.0;
  row.beta_g = 0.0;
  row.nsubjects = 200;
  row.tail = Tail::both;
  constexpr std::int32_t kSizeStudies = 20000;
  for (TestKind test : {TestKind::wald, TestKind::score, TestKind::joint}) {
    row.test = test;
    const RowResult result = solve_row(row, {Solve::power});
    ASSERT_EQ(result.status, RowStatus::ok);
    EXPECT_NEAR(result.power, test == TestKind::score ? 0.05151 : 0.05, 1e-5) << test_name(test);
    const RowSimulation s = simulate_row(row, result, Solve::power, kSizeStudies, kSeed);
    ASSERT_TRUE(s.done);
    EXPECT_NEAR(s.power, result.power, kStandardErrors * std::sqrt(0.05 * 0.95 / kSizeStudies))
        << test_name(test);
  }
}

// A study of more subjects than are drawn is not simulated, and says so.
TEST(QuantitativeSimulation, TooManySubjectsAreNotDrawn) {
  DesignRow row = kDesigns[0].row;
  row.nsubjects = static_cast<std::int32_t>(kMaxDrawnSubjects) + 1;
  row.test = TestKind::wald;
  row.tail = Tail::both;
  const RowResult result = solve_row(row, {Solve::power});
  ASSERT_EQ(result.status, RowStatus::ok);
  const RowSimulation s = simulate_row(row, result, Solve::power, 10, kSeed);
  EXPECT_FALSE(s.done);
  EXPECT_TRUE(s.too_many_trait_subjects);
  EXPECT_FALSE(s.too_many_subjects);
}

}  // namespace
}  // namespace gxeplan
