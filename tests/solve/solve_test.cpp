// The three solves of the table, with one and with both rejection regions.

#include "solve/solve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/sample_size_search.h"
#include "solve/critical_value.h"

namespace gxeplan {
namespace {

DesignRow design(double orintb = 2.0, std::int32_t ncases = 500, double power0 = 0.0) {
  DesignRow row;
  row.k = 4;
  row.probg = 0.3;
  row.c = 1;
  row.oretb = 1.5;
  row.orgtb = 2;
  row.orintb = orintb;
  row.ncases = ncases;
  row.power0 = power0;
  return row;
}

// The row with the level and the tail of its test.
DesignRow at(DesignRow row, double alpha, Tail tail) {
  row.alpha = alpha;
  row.tail = tail;
  return row;
}

// Without interaction both models coincide, zpow is zalpha up to one rounding, and the
// power is the upper tail at zalpha (both tails with --two-sided), to the accuracy of the
// engine's normal tail: measured against glibc's erfc, a relative 7e-16 at 1.96, 2e-14
// at 3 and 1.7e-10 at 5.45; an ulp of zpow adds a relative zpow²·1.1e-16 at most.
constexpr double kLevelRelativeTolerance = 1e-13;
constexpr double kGwasLevelRelativeTolerance = 1e-9;

TEST(SolvePower, WithoutInteractionThePowerIsTheLevelOrHalfOfItOneSided) {
  const std::pair<double, double> levels[] = {
      {0.05, kLevelRelativeTolerance},
      {0.01, kLevelRelativeTolerance},
      {5e-8, kGwasLevelRelativeTolerance},
  };
  for (const auto& [alpha, tolerance] : levels) {
    const double level = alpha;
    for (std::int32_t ncases : {50, 500, 50000}) {
      const RowResult two = solve_power(at(design(1.0, ncases), level, Tail::both));
      const RowResult one = solve_power(at(design(1.0, ncases), level, Tail::upper));
      ASSERT_EQ(two.status, RowStatus::ok);
      EXPECT_NEAR(two.power, alpha, alpha * tolerance) << alpha << " " << ncases;
      EXPECT_NEAR(one.power, alpha / 2, alpha * tolerance) << alpha << " " << ncases;
    }
  }
}

TEST(SolvePower, AProtectiveInteractionGainsPowerWithTheCasesOnlyWithBothTails) {
  double two_before = 0.0;
  double one_before = 1.0;
  for (std::int32_t ncases : {100, 1000, 10000, 100000}) {
    const RowResult two = solve_power(at(design(0.5, ncases), 0.05, Tail::both));
    const RowResult one = solve_power(at(design(0.5, ncases), 0.05, Tail::upper));
    EXPECT_GT(two.power, two_before) << ncases;
    EXPECT_LT(one.power, one_before) << ncases;
    two_before = two.power;
    one_before = one.power;
  }
  EXPECT_GT(two_before, 0.999);
  EXPECT_LT(one_before, 1e-6);
}

TEST(SolvePower, AnInteractionBeyondTheRangeOfDoublesIsNotComputable) {
  const RowResult r = solve_power(at(design(1e300), 0.05, Tail::upper));
  EXPECT_EQ(r.status, RowStatus::not_computable);
  EXPECT_EQ(status_name(r.status), "not computable");
}

TEST(SolvePower, TheControlsAndTotalAreThoseThePowerIsComputedFor) {
  DesignRow row = design(2.0, 51);
  row.c = 1.5;
  const RowResult r = solve_power(at(row, 0.05, Tail::upper));
  EXPECT_EQ(r.ncontrols, 76.5);
  EXPECT_EQ(r.total, 127.5);
}

// A case-only row's study is its cases, solved or not: a row its test cannot take (here
// an association among controls) keeps the same total.
TEST(SolvePower, ACaseOnlyRowsTotalIsItsCasesWhetherOrNotItIsSolved) {
  DesignRow row = design(2.0, 400);
  row.test = TestKind::case_only;
  row.tail = Tail::both;
  const RowResult solved = solve_row(row, {});
  EXPECT_EQ(solved.status, RowStatus::ok);
  EXPECT_EQ(solved.ncontrols, 0.0);
  EXPECT_EQ(solved.total, 400.0);
  row.exposure = ExposureKind::binary;
  row.exposure_prev = 0.3;
  row.orge = 1.5;
  const RowResult refused = solve_row(row, {});
  EXPECT_EQ(refused.status, RowStatus::inapplicable);
  EXPECT_EQ(refused.ncontrols, 0.0);
  EXPECT_EQ(refused.total, 400.0);
}

// A thread keeps the design it built last for its next row of the same design: a row that
// differs in any field of the design, one added by a later feature too, is built anew.
TEST(SolvePower, ARowOfAnotherDesignIsNeverGivenTheKeptOne) {
  DesignRow base = design(2.0, 500);
  base.exposure = ExposureKind::binary;
  base.exposure_prev = 0.3;
  base.tail = Tail::both;
  std::vector<DesignRow> others(4, base);
  others[0].sensitivity = 0.8;
  others[1].population = true;
  others[1].prevalence = 0.2;
  others[2].orge = 1.5;
  others[3].c = 2.0;
  const double alone = solve_power(base).power;
  for (const DesignRow& other : others) {
    const double first = solve_power(other).power;
    EXPECT_NE(first, alone);
    EXPECT_EQ(solve_power(base).power, alone);
    EXPECT_EQ(solve_power(other).power, first);
  }
}

TEST(SolveSampleSize, BothTailsMakeAProtectiveInteractionPlannable) {
  const RowResult two = solve_sample_size(at(design(0.5, 0, 0.8), 0.05, Tail::both));
  ASSERT_EQ(two.status, RowStatus::ok);
  EXPECT_LE(std::fabs(two.power - 0.8), kSearchTolerance);
  EXPECT_EQ(two.total, static_cast<double>(two.ncases) + two.ncontrols);
  EXPECT_GT(two.ncases, 100);
  EXPECT_EQ(solve_sample_size(at(design(0.5, 0, 0.8), 0.05, Tail::upper)).status,
            RowStatus::unreachable);
}

TEST(SolveSampleSize, ReportsTheSearchFailuresAsStatuses) {
  EXPECT_EQ(solve_sample_size(at(design(1.0, 0, 0.8), 0.05, Tail::both)).status,
            RowStatus::unreachable);
  EXPECT_EQ(solve_sample_size(at(design(1.0001, 0, 0.9), 0.05, Tail::upper)).status,
            RowStatus::too_large);
}

// From 100 cases the power at 5e-8 is about 3e-6, and the calculator's ratio step jumps to
// 4.7e7 subjects, where the power is 1; the search must then start again near the answer.
// With c = 1 the total evaluated at n cases is 2n, so the cases found, rounded up from the
// converged total, must be the fewest whose power reaches the target, give or take the
// search's tolerance.
TEST(SolveSampleSize, AtAGwasLevelFindsTheFewestCasesThatReachTheTarget) {
  const double level = 5e-8;
  for (Tail sides : {Tail::upper, Tail::both}) {
    for (double orintb : {1.5, 2.0, 3.0}) {
      const RowResult found = solve_sample_size(at(design(orintb, 0, 0.8), level, sides));
      ASSERT_EQ(found.status, RowStatus::ok) << orintb;
      EXPECT_LE(std::fabs(found.power - 0.8), kSearchTolerance);
      const double at_found =
          solve_power(at(design(orintb, static_cast<std::int32_t>(found.ncases)), level, sides))
              .power;
      const double two_fewer =
          solve_power(at(design(orintb, static_cast<std::int32_t>(found.ncases) - 2), level, sides))
              .power;
      EXPECT_GE(at_found, 0.8 - kSearchTolerance) << orintb;
      EXPECT_LT(two_fewer, 0.8) << orintb;
    }
  }
  EXPECT_EQ(solve_sample_size(at(design(1.0, 0, 0.8), level, Tail::upper)).status,
            RowStatus::unreachable);
  EXPECT_EQ(solve_sample_size(at(design(1.0001, 0, 0.8), level, Tail::upper)).status,
            RowStatus::too_large);
}

struct Detectable {
  DesignRow row;
  double alpha;
  Tail sides;
};

// The power of a root 1e-10 on log ROR beyond the exact one exceeds the target by the
// slope of the power in log ROR (below 10 in these designs) times 1e-10.
constexpr double kPowerAtRootTolerance = 1e-9;

TEST(SolveDetectableRor, TheRorFoundGivesTheTargetPowerAndASmallerOneDoesNot) {
  DesignRow wide = design(0.0, 2000, 0.9);
  wide.k = 10;
  wide.probg = 0.05;
  wide.c = 3;
  const Detectable cases[] = {
      {design(0.0, 500, 0.8), 0.05, Tail::upper},
      {design(0.0, 100, 0.5), 0.05, Tail::upper},
      {design(0.0, 5000, 0.8), 5e-8, Tail::upper},
      {design(0.0, 500, 0.8), 0.05, Tail::both},
      {wide, 0.01, Tail::both},
  };
  for (const Detectable& c : cases) {
    const double level = c.alpha;
    const RowResult found = solve_detectable_ror(at(c.row, level, c.sides));
    ASSERT_EQ(found.status, RowStatus::ok) << c.row.ncases;
    EXPECT_GT(found.orintb, 1.0);
    EXPECT_LT(found.evaluations, 60);

    DesignRow back = c.row;
    back.orintb = found.orintb;
    const RowResult fed_back = solve_power(at(back, level, c.sides));
    EXPECT_EQ(fed_back.power, found.power);
    EXPECT_EQ(fed_back.sparse, found.sparse);
    EXPECT_GE(found.power, c.row.power0);
    EXPECT_NEAR(found.power, c.row.power0, kPowerAtRootTolerance);

    back.orintb = std::exp(std::log(found.orintb) - 2 * kRorLogTolerance);
    EXPECT_LT(solve_power(at(back, level, c.sides)).power, c.row.power0) << c.row.ncases;
  }
}

TEST(SolveDetectableRor, ATargetBelowThePowerWithoutInteractionGivesRorOne) {
  const RowResult r = solve_detectable_ror(at(design(0.0, 500, 0.01), 0.05, Tail::upper));
  ASSERT_EQ(r.status, RowStatus::ok);
  EXPECT_EQ(r.orintb, 1.0);
  EXPECT_NEAR(r.power, 0.025, 0.025 * kLevelRelativeTolerance);
}

TEST(SolveDetectableRor, IsUnreachableWhenEvenTheCapFallsShort) {
  const RowResult r = solve_detectable_ror(at(design(0.0, 10, 0.99), 0.05, Tail::upper));
  EXPECT_EQ(r.status, RowStatus::unreachable);
  EXPECT_LT(solve_power(at(design(kRorCap, 10), 0.05, Tail::upper)).power, 0.99);
  EXPECT_EQ(status_name(r.status), "unreachable");
}

// One design of each genotype model and exposure kind beyond the calculator's.
std::vector<DesignRow> other_designs() {
  std::vector<DesignRow> rows;
  for (int n = 0; n < 3; ++n) {
    DesignRow row;
    row.c = 1.5;
    row.oretb = 1.5;
    row.orgtb = 1.3;
    row.maf = 0.3;
    if (n == 0) {
      row.genotype = GenotypeModel::dominant;
      row.k = 3;
    } else if (n == 1) {
      row.genotype = GenotypeModel::additive;
      row.exposure = ExposureKind::binary;
      row.exposure_prev = 0.3;
      row.orge = 1.6;
    } else {
      row.genotype = GenotypeModel::recessive;
      row.exposure = ExposureKind::normal;
      row.orge = 0.8;
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(SolveDesigns, EverySolveAnswersForEveryDesignAndTheAnswersAgree) {
  for (Tail sides : {Tail::upper, Tail::both}) {
    for (DesignRow row : other_designs()) {
      SCOPED_TRACE(testing::Message()
                   << static_cast<int>(row.genotype) << " " << static_cast<int>(row.exposure));
      // The cases found for 80 percent power at ROR 2 reach it at the rounded sizes.
      row.orintb = 2.0;
      row.power0 = 0.8;
      const RowResult size = solve_sample_size(at(row, 0.05, sides));
      ASSERT_EQ(size.status, RowStatus::ok);
      EXPECT_NEAR(size.power, 0.8, kSearchTolerance);
      DesignRow at_size = row;
      at_size.ncases = static_cast<std::int32_t>(size.ncases);
      at_size.c = size.ncontrols / static_cast<double>(size.ncases);
      EXPECT_GE(solve_power(at(at_size, 0.05, sides)).power, 0.8 - 1e-6);
      // The smallest ROR detectable with those cases is at most 2, and its power, fed back,
      // is the power reported.
      row.ncases = static_cast<std::int32_t>(size.ncases);
      const RowResult ror = solve_detectable_ror(at(row, 0.05, sides));
      ASSERT_EQ(ror.status, RowStatus::ok);
      EXPECT_GE(ror.power, 0.8);
      EXPECT_LE(ror.orintb, 2.0 * (1.0 + 1e-6));
      row.orintb = ror.orintb;
      EXPECT_EQ(solve_power(at(row, 0.05, sides)).power, ror.power);
    }
  }
}

}  // namespace
}  // namespace gxeplan
