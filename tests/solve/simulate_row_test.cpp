// The simulated power of a row: the design each solve is simulated at, its stream, the
// chunks that add up to one run and are reported as they end, the rows that get none,
// and a request to stop.

#include "solve/simulate_row.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/design/design_model.h"
#include "engine/state/study_input.h"
#include "sim/simulate_power.h"
#include "sim/simulated_study.h"
#include "solve/tests.h"

namespace gxeplan {
namespace {

constexpr std::uint64_t kSeed = 2024;

DesignRow design_row() {
  DesignRow row;
  row.k = 4;
  row.probg = 0.3;
  row.c = 1.5;
  row.oretb = 1.5;
  row.orgtb = 2;
  row.orintb = 2;
  row.ncases = 301;
  row.power0 = 0.8;
  return row;
}

// What simulate_power gives for all the studies in one call, at the given design, from
// the row's own stream.
SimulationSummary direct(const DesignRow& row, Solve solve, double orintb, StudyDesign design,
                         std::int32_t studies) {
  DesignInput input = design_of(row);
  input.orintb = orintb;
  auto model = std::make_unique<DesignModel>();
  EXPECT_EQ(build_design_model(input, *model), DesignStatus::built);
  std::mt19937_64 rng(design_stream_seed(kSeed, row, solve));
  return simulate_power(
      *model, design, studies, rng,
      {test_spec(row.test).analysis, test_spec(row.test).estimates, row.tail, zalpha_of(row)});
}

// 2500 studies are two whole chunks and a half one; each solve's result is given by
// hand so that only the choice of design is tested. c·ncases = 451.5: the controls of a
// given number of cases are its integer part. 2e9 cases have 3e9 controls, beyond 2^31,
// drawn at no interaction so that about alpha of the studies reject.
TEST(SimulateRow, EachSolveIsSimulatedAtItsDesignAndTheChunksGiveOneRunsFigures) {
  const DesignRow row = design_row();
  struct Case {
    Solve solve;
    RowResult result;
    StudyDesign design;
  };
  RowResult power;
  power.orintb = 2;
  power.ncases = 301;
  power.ncontrols = 451.5;
  RowResult sample_size;
  sample_size.orintb = 2;
  sample_size.ncases = 700;
  sample_size.ncontrols = 1050;
  RowResult detectable = power;
  detectable.orintb = 2.7;
  RowResult large;
  large.orintb = 1;
  large.ncases = 2000000000;
  large.ncontrols = 3e9;
  const Case cases[] = {
      {Solve::power, power, {301, 451}},
      {Solve::power, large, {2000000000, 3000000000}},
      {Solve::sample_size, sample_size, {700, 1050}},
      {Solve::detectable_ror, detectable, {301, 451}},
  };
  const std::int32_t studies = 2 * kStudiesPerChunk + kStudiesPerChunk / 2;
  for (const Case& c : cases) {
    const RowSimulation simulated = simulate_row(row, c.result, c.solve, studies, kSeed);
    const SimulationSummary expected = direct(row, c.solve, c.result.orintb, c.design, studies);
    ASSERT_EQ(expected.status, SimulationStatus::completed);
    ASSERT_TRUE(simulated.done);
    EXPECT_EQ(simulated.power, expected.power) << static_cast<int>(c.solve);
    EXPECT_EQ(simulated.power_se, expected.power_se) << static_cast<int>(c.solve);
    EXPECT_EQ(simulated.studies, studies);
  }
}

TEST(SimulateRow, RowsWithoutAResultOrWithoutAControlGetNone) {
  DesignRow row = design_row();
  RowResult failed;
  failed.status = RowStatus::unreachable;
  EXPECT_FALSE(simulate_row(row, failed, Solve::sample_size, 100, kSeed).done);

  // 0.1 controls per case and 9 cases: 0.9 controls, none whole.
  row.c = 0.1;
  row.ncases = 9;
  RowResult few;
  few.orintb = 2;
  few.ncases = 9;
  few.ncontrols = 0.9;
  EXPECT_FALSE(simulate_row(row, few, Solve::power, 100, kSeed).done);
  row.ncases = 10;
  few.ncases = 10;
  few.ncontrols = 1.0;
  EXPECT_TRUE(simulate_row(row, few, Solve::power, 100, kSeed).done);
}

TEST(SimulateRow, AStopRequestEndsTheSimulationWithoutAResult) {
  RowResult power;
  power.orintb = 2;
  power.ncases = 301;
  const RowSimulation simulated =
      simulate_row(design_row(), power, Solve::power, 1'000'000'000, kSeed, [] { return true; });
  EXPECT_FALSE(simulated.done);
}

TEST(SimulateRow, EachChunkIsReportedAsItEnds) {
  RowResult power;
  power.orintb = 2;
  power.ncases = 301;
  std::vector<std::int32_t> chunks;
  const RowSimulation simulated =
      simulate_row(design_row(), power, Solve::power, 2 * kStudiesPerChunk + 7, kSeed, nullptr,
                   [&](std::int32_t studies) { chunks.push_back(studies); });
  ASSERT_TRUE(simulated.done);
  EXPECT_EQ(chunks, (std::vector<std::int32_t>{kStudiesPerChunk, kStudiesPerChunk, 7}));
}

// A normal exposure's subjects are records of the fits: a study of more than
// kMaxDrawnSubjects is not drawn, and the row says why.
TEST(SimulateRow, ANormalExposureWithTooManySubjectsIsNotSimulatedAndSaysSo) {
  DesignRow row = design_row();
  row.exposure = ExposureKind::normal;
  row.k = 0;
  row.c = 1;
  RowResult power;
  power.orintb = 2;
  power.ncases = kMaxDrawnSubjects / 2 + 1;
  const RowSimulation refused = simulate_row(row, power, Solve::power, 10, kSeed);
  EXPECT_FALSE(refused.done);
  EXPECT_TRUE(refused.too_many_subjects);
  // A study of a few subjects goes in chunks of many studies, one of a hundred thousand in
  // chunks of ten.
  std::vector<std::int32_t> chunks;
  power.ncases = 50'000;
  const RowSimulation simulated = simulate_row(row, power, Solve::power, 12, kSeed, nullptr,
                                               [&](std::int32_t n) { chunks.push_back(n); });
  EXPECT_TRUE(simulated.done);
  EXPECT_FALSE(simulated.too_many_subjects);
  EXPECT_EQ(chunks, (std::vector<std::int32_t>{10, 2}));
}

// No binomial draw takes more than 2^53 trials: more controls, c·ncases of a power or a
// detectable-ROR row or those a sample-size row found, are not drawn, and the row says
// why; 2^53 of them are.
TEST(SimulateRow, MoreControlsThanADrawTakesAreNotSimulatedAndSaySo) {
  DesignRow row = design_row();
  row.c = 1e7;
  RowResult result;
  result.orintb = 2;
  result.ncases = 1'000'000'000;
  result.ncontrols = 1e16;
  for (const Solve solve : {Solve::power, Solve::detectable_ror, Solve::sample_size}) {
    const RowSimulation refused = simulate_row(row, result, solve, 10, kSeed);
    EXPECT_FALSE(refused.done) << static_cast<int>(solve);
    EXPECT_TRUE(refused.too_many_controls) << static_cast<int>(solve);
  }
  row.c = 9007199.254740992;  // c·10^9 = 2^53 exactly in double
  result.ncontrols = 9007199254740992.0;
  for (const Solve solve : {Solve::power, Solve::sample_size}) {
    const RowSimulation drawn = simulate_row(row, result, solve, 10, kSeed);
    EXPECT_TRUE(drawn.done) << static_cast<int>(solve);
    EXPECT_FALSE(drawn.too_many_controls) << static_cast<int>(solve);
  }
}

// Every value of the row, the test, tail and level included, and the solve pick the
// stream; nothing else does.
TEST(DesignStreamSeed, ComesFromEveryValueOfTheRowAndTheSolveAndFromNothingElse) {
  const DesignRow row = design_row();
  const std::uint64_t seed = design_stream_seed(kSeed, row, Solve::power);
  EXPECT_EQ(design_stream_seed(kSeed, design_row(), Solve::power), seed);
  EXPECT_NE(design_stream_seed(kSeed + 1, row, Solve::power), seed);
  EXPECT_NE(design_stream_seed(kSeed, row, Solve::sample_size), seed);
  const auto changed = [&](void (*change)(DesignRow&)) {
    DesignRow other = row;
    change(other);
    return design_stream_seed(kSeed, other, Solve::power);
  };
  void (*const changes[])(DesignRow&) = {
      [](DesignRow& r) { r.genotype = GenotypeModel::dominant; },
      [](DesignRow& r) { r.exposure = ExposureKind::binary; },
      [](DesignRow& r) { r.k = 5; },
      [](DesignRow& r) { r.exposure_prev = 0.5; },
      [](DesignRow& r) { r.probg = 0.3000000000000001; },
      [](DesignRow& r) { r.maf = 0.1; },
      [](DesignRow& r) { r.orge = 2; },
      [](DesignRow& r) { r.c = 2; },
      [](DesignRow& r) { r.oretb = 1.25; },
      [](DesignRow& r) { r.orgtb = 1.25; },
      [](DesignRow& r) { r.orintb = 2.5; },
      [](DesignRow& r) { r.ncases = 302; },
      [](DesignRow& r) { r.power0 = 0.9; },
      [](DesignRow& r) { r.alpha = 0.01; },
      [](DesignRow& r) { r.test = TestKind::lrt; },
      [](DesignRow& r) { r.tail = Tail::both; },
      [](DesignRow& r) { r.outcome = Outcome::quantitative; },
      [](DesignRow& r) { r.nsubjects = 500; },
      [](DesignRow& r) { r.beta_g = 0.1; },
      [](DesignRow& r) { r.beta_e = 0.1; },
      [](DesignRow& r) { r.beta_ge = 0.1; },
      [](DesignRow& r) { r.sd_residual = 2; },
  };
  std::vector<std::uint64_t> seen{seed};
  for (auto change : changes) {
    const std::uint64_t other = changed(change);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), other), 0) << seen.size();
    seen.push_back(other);
  }
}

// The approximation changes how a row's power is computed, not a study it draws: a power
// row draws the same studies under either. The new tests draw from streams of their own.
TEST(DesignStreamSeed, TheApproximationDrawsTheSameStudiesAndTheNewTestsTheirOwn) {
  DesignRow row = design_row();
  const std::uint64_t seed = design_stream_seed(kSeed, row, Solve::power);
  row.approximation = Approximation::fixed;
  EXPECT_EQ(design_stream_seed(kSeed, row, Solve::power), seed);
  row.test = TestKind::score;
  const std::uint64_t score = design_stream_seed(kSeed, row, Solve::power);
  row.test = TestKind::joint;
  const std::uint64_t joint = design_stream_seed(kSeed, row, Solve::power);
  EXPECT_NE(score, seed);
  EXPECT_NE(joint, seed);
  EXPECT_NE(joint, score);
}

// Wilson's interval for 40 rejections in 50 studies (0.8): centre (0.8 + 1.92/50)/(1 +
// 3.84/50) and its half-width, worked out in Python from z = 1.959964; at 0 and 1 it keeps
// a width.
TEST(MonteCarloInterval, IsWilsonsScoreInterval) {
  RowSimulation s;
  s.done = true;
  s.studies = 50;
  s.power = 0.8;
  const PowerInterval interval = monte_carlo_interval(s);
  EXPECT_NEAR(interval.lo, 0.669629, 5e-6);
  EXPECT_NEAR(interval.hi, 0.887562, 5e-6);
  s.power = 0.0;
  EXPECT_EQ(monte_carlo_interval(s).lo, 0.0);
  EXPECT_NEAR(monte_carlo_interval(s).hi, 0.071348, 5e-6);
  s.power = 1.0;
  EXPECT_NEAR(monte_carlo_interval(s).lo, 1.0 - 0.071348, 5e-6);
  EXPECT_EQ(monte_carlo_interval(s).hi, 1.0);
}

}  // namespace
}  // namespace gxeplan
