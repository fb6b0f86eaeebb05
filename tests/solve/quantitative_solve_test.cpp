// The solves of a quantitative trait's rows: the sample size is the fewest subjects whose
// power reaches the target (checked at n - 1), over designs of every genotype and exposure
// kind, test, tail and level; the detectable beta_ge has the tail's sign and its power the
// target; the rows that cannot reach it say why.

#include "solve/quantitative_solve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "solve/quantitative_power.h"
#include "solve/tests.h"
#include "tests/support/study_builder.h"

namespace gxeplan {
namespace {

using G = GenotypeModel;
using E = ExposureKind;

DesignRow trait(G genotype, double p, E exposure, double k_or_prevalence, double orge,
                double beta_ge) {
  DesignRow row;
  row.outcome = Outcome::quantitative;
  set_genotype_and_exposure(row, genotype, p, exposure, k_or_prevalence);
  row.orge = orge;
  row.beta_g = 0.1;
  row.beta_e = 0.2;
  row.beta_ge = beta_ge;
  row.alpha = 0.05;
  row.test = TestKind::wald;
  row.tail = Tail::both;
  row.approximation = Approximation::fixed;
  return row;
}

double power_at(const DesignRow& row, double beta_ge, double n) {
  QuantitativePower power(row);
  EXPECT_TRUE(power.build(beta_ge));
  EXPECT_TRUE(power.evaluate(n));
  return power.power();
}

struct Case {
  const char* name;
  DesignRow row;
};

DesignRow with(DesignRow row, TestKind test, Tail tail, double alpha, double power0) {
  row.test = test;
  row.tail = tail;
  row.alpha = alpha;
  row.power0 = power0;
  return row;
}

// Sizes from a handful of subjects (below the rules' 100 degrees of freedom) to a genome-wide
// sample of hundreds of thousands.
const Case kCases[] = {
    {"CarrierQuantilesWald",
     with(trait(G::carrier, 0.3, E::quantiles, 4, 1, 0.6), TestKind::wald, Tail::both, 0.05, 0.8)},
    {"DominantBinaryScoreUpper", with(trait(G::dominant, 0.25, E::binary, 0.3, 1, 0.5),
                                      TestKind::score, Tail::upper, 0.05, 0.9)},
    {"RecessiveNormalJoint",
     with(trait(G::recessive, 0.3, E::normal, 0, 1, 0.4), TestKind::joint, Tail::both, 0.01, 0.8)},
    {"AdditiveBinaryGenomeWide",
     with(trait(G::additive, 0.3, E::binary, 0.4, 1, 0.05), TestKind::wald, Tail::both, 5e-8, 0.8)},
    {"AdditiveNormalAssociatedLower",
     with(trait(G::additive, 0.2, E::normal, 0, 1.5, -0.3), TestKind::lrt, Tail::lower, 0.05, 0.8)},
    {"LargeEffectFewSubjects",
     with(trait(G::carrier, 0.5, E::binary, 0.5, 1, 3.0), TestKind::wald, Tail::both, 0.05, 0.8)},
};

TEST(QuantitativeSolve, SampleSizeIsTheFewestSubjectsReachingTheTarget) {
  for (const Case& c : kCases) {
    const RowResult result = solve_quantitative_sample_size(c.row);
    ASSERT_EQ(result.status, RowStatus::ok) << c.name;
    const double n = static_cast<double>(result.nsubjects);
    EXPECT_GE(result.power, c.row.power0) << c.name;
    EXPECT_EQ(result.power, power_at(c.row, c.row.beta_ge, n)) << c.name;
    EXPECT_LT(power_at(c.row, c.row.beta_ge, n - 1.0), c.row.power0) << c.name << " at n - 1";
    EXPECT_EQ(result.total, n) << c.name;
  }
}

// The genome-wide example of the documentation: a standardised trait, an additive SNP of
// MAF 0.3, a binary exposure of 40 %, beta_ge 0.05 SD, 80 % power at 5e-8.
TEST(QuantitativeSolve, GenomeWideExampleNeedsItsDocumentedSubjects) {
  const RowResult result = solve_quantitative_sample_size(kCases[3].row);
  ASSERT_EQ(result.status, RowStatus::ok);
  EXPECT_EQ(result.nsubjects, 157169);
}

TEST(QuantitativeSolve, DetectableInteractionHasTheTailsSignAndReachesTheTarget) {
  for (const Case& c : kCases) {
    for (Tail tail : {Tail::upper, Tail::lower, Tail::both}) {
      if (c.row.test == TestKind::joint && tail != Tail::both) continue;
      DesignRow row = c.row;
      row.tail = tail;
      row.nsubjects = 2000;
      const RowResult result = solve_quantitative_detectable(row);
      const std::string name = std::string(c.name) + " tail " + std::to_string(int(tail));
      ASSERT_EQ(result.status, RowStatus::ok) << name;
      EXPECT_EQ(result.beta_ge < 0.0, tail == Tail::lower) << name;
      EXPECT_GE(result.power, row.power0) << name;
      // A hair smaller, by twice the search's tolerance, falls short.
      EXPECT_LT(power_at(row, result.beta_ge * (1.0 - 2.0 * kBetaTolerance), 2000.0), row.power0)
          << name;
    }
  }
}

TEST(QuantitativeSolve, RowsThatCannotReachTheTargetSayWhy) {
  // An interaction of the other sign than the tail's: the power falls with n.
  DesignRow away = with(trait(G::additive, 0.3, E::binary, 0.4, 1, -0.1), TestKind::wald,
                        Tail::upper, 0.05, 0.8);
  EXPECT_EQ(solve_quantitative_sample_size(away).status, RowStatus::unreachable);
  // None at all: the power is the size at every n.
  DesignRow none = away;
  none.beta_ge = 0.0;
  EXPECT_EQ(solve_quantitative_sample_size(none).status, RowStatus::unreachable);
  // An effect so small that 2^31 subjects do not reach the target, the power still rising.
  DesignRow tiny = away;
  tiny.beta_ge = 1e-5;
  tiny.alpha = 5e-8;
  tiny.tail = Tail::both;
  EXPECT_EQ(solve_quantitative_sample_size(tiny).status, RowStatus::too_large);
  // A target the size already passes: the fewest subjects the model takes.
  DesignRow easy = none;
  easy.power0 = 0.01;
  const RowResult five = solve_quantitative_sample_size(easy);
  ASSERT_EQ(five.status, RowStatus::ok);
  EXPECT_EQ(five.nsubjects, 5);
  // The detectable interaction of a target below the size is none at all.
  easy.nsubjects = 100;
  const RowResult zero = solve_quantitative_detectable(easy);
  ASSERT_EQ(zero.status, RowStatus::ok);
  EXPECT_EQ(zero.beta_ge, 0.0);
}

TEST(QuantitativeSolve, PowerRowIsTheCurvesValueAtItsSubjects) {
  DesignRow row = kCases[0].row;
  row.nsubjects = 300;
  const RowResult result = solve_quantitative_power(row);
  ASSERT_EQ(result.status, RowStatus::ok);
  EXPECT_EQ(result.power, power_at(row, row.beta_ge, 300.0));
  EXPECT_EQ(result.nsubjects, 300);
  EXPECT_EQ(result.beta_ge, row.beta_ge);
  EXPECT_EQ(result.ncases, 0);
}

}  // namespace
}  // namespace gxeplan
