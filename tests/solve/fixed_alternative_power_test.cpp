// The power of each test at its fixed alternative's accuracy against the simulated power
// of the analysis an analyst runs, 100,000 studies of each design: within half a point
// (the joint test within one) and within four Monte Carlo standard errors, on designs of
// every genotype model and exposure kind, an association among controls with a binary
// and with a normal exposure, a genome-wide level and a design without a genotype effect
// at the lowest exposure. The local figures, a standard deviation of 1, are off by up to
// 1.8 points on the same designs; wald-null, the calculator's formula, whose studies are
// analysed by the score test, by up to 6.8.
//
// The simulated figures are too slow to make here (three and a half minutes on six
// cores): they were made once by
//   JOBS=6 tools/fixed-alternative-simulations build/release
// at the default seed, and are written below. The rows are power rows at the cases
// given, and the approximation draws no study differently (solve/parameters.cpp), so the
// figures are those of either approximation.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "solve/solve.h"
#include "solve/tests.h"
#include "tests/support/study_builder.h"

namespace gxeplan {
namespace {

using G = GenotypeModel;
using E = ExposureKind;
using T = TestKind;

DesignRow design(G genotype, double p, E exposure, double k_or_prevalence, double orge, double c,
                 double oretb, double orgtb, double orintb, std::int32_t ncases,
                 double alpha = 0.05) {
  DesignRow row;
  set_genotype_and_exposure(row, genotype, p, exposure, k_or_prevalence);
  row.orge = orge;
  row.c = c;
  row.oretb = oretb;
  row.orgtb = orgtb;
  row.orintb = orintb;
  row.ncases = ncases;
  row.alpha = alpha;
  return row;
}

// Strong main effects; a strong normal exposure; a normal exposure associated with the
// genotype; the genome-wide example at the cases the fixed Wald test asks (4,344; the
// local one asks 4,367, the calculator's formula 4,615); a protective interaction; an
// additive coding of quantiles; a binary exposure associated with the genotype; and the
// joint test's three designs, one without a genotype effect at the lowest exposure.
const DesignRow kStrong = design(G::carrier, 0.4, E::quantiles, 2, 1, 2, 0.25, 0.25, 1.8, 1200);
const DesignRow kNormal = design(G::carrier, 0.3, E::normal, 0, 1, 1, 2.5, 2, 1.4, 600);
const DesignRow kNormalAssociated =
    design(G::dominant, 0.25, E::normal, 0, 1.5, 1, 1.4, 1.3, 1.5, 400);
const DesignRow kGenomeWide =
    design(G::additive, 0.2, E::binary, 0.3, 1, 2, 1.5, 1.2, 1.5, 4344, 5e-8);
const DesignRow kRecessive =
    design(G::recessive, 0.4, E::binary, 0.4, 1, 1, 1.3, 1.2, 0.6666666666666666, 2199);
const DesignRow kAdditiveQuantiles =
    design(G::additive, 0.3, E::quantiles, 4, 1, 1.5, 1.5, 1.2, 1.6, 900);
const DesignRow kBinaryAssociated =
    design(G::dominant, 0.2, E::binary, 0.25, 1.8, 1, 1.6, 1.4, 2, 580);
const DesignRow kJointNoGenotype = design(G::carrier, 0.3, E::quantiles, 4, 1, 1, 1.5, 1, 2, 327);
const DesignRow kJointAdditive = design(G::additive, 0.2, E::binary, 0.3, 1, 2, 1.5, 1.2, 1.5, 207);
const DesignRow kJointNormal = design(G::dominant, 0.25, E::normal, 0, 1.5, 1, 1.4, 1.1, 1.4, 405);

struct Simulated {
  const DesignRow& design;
  T test;
  Tail tail;
  double power;  // of 100,000 studies
  std::int32_t failed;
};

constexpr double kStudies = 100000.0;
constexpr double kHalfPoint = 0.005;
constexpr double kJointPoint = 0.01;
constexpr double kStandardErrors = 4.0;

TEST(FixedAlternativePower, IsTheSimulatedPowerOfTheAnalysisWithinHalfAPoint) {
  // clang-format off
  const Simulated table[] = {
      {kStrong, T::wald_null, Tail::upper, 0.85213, 0},
      {kStrong, T::wald_null, Tail::both, 0.85068, 0},
      {kStrong, T::wald, Tail::upper, 0.84812, 0},
      {kStrong, T::wald, Tail::both, 0.84917, 0},
      {kStrong, T::lrt, Tail::upper, 0.84157, 0},
      {kStrong, T::lrt, Tail::both, 0.84402, 0},
      {kStrong, T::score, Tail::upper, 0.85094, 0},
      {kStrong, T::score, Tail::both, 0.84787, 0},
      {kStrong, T::case_only, Tail::upper, 0.90607, 0},
      {kStrong, T::case_only, Tail::both, 0.90646, 0},
      {kNormal, T::wald_null, Tail::both, 0.59111, 0},
      {kNormal, T::wald, Tail::both, 0.5873, 0},
      {kNormal, T::lrt, Tail::both, 0.59746, 0},
      {kNormal, T::score, Tail::both, 0.5895, 0},
      {kNormal, T::case_only, Tail::both, 0.98348, 0},
      {kNormalAssociated, T::wald_null, Tail::both, 0.74558, 0},
      {kNormalAssociated, T::wald, Tail::both, 0.7452, 0},
      {kNormalAssociated, T::lrt, Tail::both, 0.74474, 0},
      {kNormalAssociated, T::score, Tail::both, 0.74663, 0},
      {kGenomeWide, T::wald_null, Tail::both, 0.80388, 0},
      {kGenomeWide, T::wald, Tail::both, 0.80081, 0},
      {kGenomeWide, T::lrt, Tail::both, 0.80677, 0},
      {kGenomeWide, T::score, Tail::both, 0.80287, 0},
      {kGenomeWide, T::case_only, Tail::both, 0.99795, 0},
      {kRecessive, T::wald_null, Tail::both, 0.67476, 0},
      {kRecessive, T::wald, Tail::both, 0.67107, 0},
      {kRecessive, T::lrt, Tail::both, 0.67108, 0},
      {kRecessive, T::score, Tail::both, 0.67142, 0},
      {kRecessive, T::case_only, Tail::both, 0.92927, 0},
      {kAdditiveQuantiles, T::wald_null, Tail::both, 0.75246, 0},
      {kAdditiveQuantiles, T::wald, Tail::both, 0.7516, 0},
      {kAdditiveQuantiles, T::lrt, Tail::both, 0.75637, 0},
      {kAdditiveQuantiles, T::score, Tail::both, 0.75189, 0},
      {kAdditiveQuantiles, T::case_only, Tail::both, 0.94153, 0},
      {kBinaryAssociated, T::wald_null, Tail::both, 0.75235, 0},
      {kBinaryAssociated, T::wald, Tail::both, 0.75179, 0},
      {kBinaryAssociated, T::lrt, Tail::both, 0.75099, 0},
      {kBinaryAssociated, T::score, Tail::both, 0.75001, 0},
      {kJointNoGenotype, T::joint, Tail::both, 0.70355, 0},
      {kJointNoGenotype, T::wald, Tail::both, 0.32761, 0},
      {kJointNoGenotype, T::lrt, Tail::both, 0.33597, 0},
      {kJointNoGenotype, T::score, Tail::both, 0.3295, 0},
      {kJointNoGenotype, T::case_only, Tail::both, 0.59548, 0},
      {kJointAdditive, T::joint, Tail::both, 0.70445, 0},
      {kJointNormal, T::joint, Tail::both, 0.70293, 0},
  };
  // clang-format on
  double worst_local = 0.0;
  for (const Simulated& s : table) {
    DesignRow row = s.design;
    // wald-null is the calculator's formula; its studies, analysed by the score test from
    // a stream of their own, are a second simulation of the score test's power.
    row.test = s.test == T::wald_null ? T::score : s.test;
    row.tail = s.tail;
    SCOPED_TRACE(testing::Message() << test_name(s.test) << " " << tail_name(s.tail) << ", "
                                    << row.ncases << " cases, ROR " << row.orintb);
    row.approximation = Approximation::fixed;
    const RowResult fixed = solve_power(row);
    row.approximation = Approximation::local;
    const RowResult local = solve_power(row);
    ASSERT_EQ(fixed.status, RowStatus::ok);
    ASSERT_EQ(local.status, RowStatus::ok);
    EXPECT_EQ(s.failed, 0);
    const double se = std::sqrt(s.power * (1.0 - s.power) / kStudies);
    const double off = std::fabs(fixed.power - s.power);
    EXPECT_LT(off, s.test == T::joint ? kJointPoint : kHalfPoint);
    EXPECT_LT(off, kStandardErrors * se);
    worst_local = std::fmax(worst_local, std::fabs(local.power - s.power));
  }
  // What the fixed approximation is for: the local figures are off by more than 1.7 points.
  EXPECT_GT(worst_local, 0.017);
}

// The genome-wide example's sample sizes: 80 % power, two-sided at 5e-8.
TEST(FixedAlternativePower, TheGenomeWideExampleAsksTheCasesTheSimulationBearsOut) {
  DesignRow row = kGenomeWide;
  row.tail = Tail::both;
  row.power0 = 0.8;
  struct Asked {
    T test;
    Approximation approximation;
    std::int64_t ncases;
  };
  const Asked asked[] = {
      {T::wald_null, Approximation::local, 4615}, {T::wald, Approximation::local, 4367},
      {T::wald, Approximation::fixed, 4344},      {T::lrt, Approximation::fixed, 4309},
      {T::score, Approximation::fixed, 4334},
  };
  for (const Asked& a : asked) {
    row.test = a.test;
    row.approximation = a.approximation;
    const RowResult result = solve_sample_size(row);
    ASSERT_EQ(result.status, RowStatus::ok);
    EXPECT_EQ(result.ncases, a.ncases) << test_name(a.test);
  }
}

}  // namespace
}  // namespace gxeplan
