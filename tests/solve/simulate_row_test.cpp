// The simulated power of a row: the design each solve is simulated at, the chunks that
// add up to one run, the rows that get none, and a request to stop.

#include "solve/simulate_row.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "engine/cell_model.h"
#include "engine/state/study_input.h"
#include "sim/simulate_power.h"
#include "sim/simulated_study.h"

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

// What simulate_power gives for all the studies in one call, at the given design.
SimulationSummary direct(const DesignRow& row, double orintb, StudyDesign design,
                         std::int32_t studies) {
  StudyInput study;
  study.k = row.k;
  study.probg = row.probg;
  study.c = row.c;
  study.oretb = row.oretb;
  study.orgtb = row.orgtb;
  study.orintb = orintb;
  CellModel model;
  build_cell_model(study, model);
  std::mt19937_64 rng(kSeed);
  return simulate_power(model, design, studies, rng);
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
    const SimulationSummary expected = direct(row, c.result.orintb, c.design, studies);
    ASSERT_EQ(expected.status, SimulationStatus::completed);
    ASSERT_TRUE(simulated.done);
    EXPECT_EQ(simulated.power, expected.power) << static_cast<int>(c.solve);
    EXPECT_EQ(simulated.power_se, expected.power_se) << static_cast<int>(c.solve);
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

}  // namespace
}  // namespace gxeplan
