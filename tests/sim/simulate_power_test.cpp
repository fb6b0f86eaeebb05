#include "sim/simulate_power.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <thread>

#include "engine/cell_model.h"
#include "engine/evaluate_power.h"
#include "engine/test_power.h"
#include "tests/sim/analyses.h"
#include "tests/support/study_builder.h"

namespace gxeplan {
namespace {

struct Design {
  double k, probg, c, oretb, orgtb, orintb;
  std::int32_t ncases;
  std::uint64_t seed;
};

StudyDesign design_of(const Design& d) {
  return {d.ncases, controls_for_cases(d.c, d.ncases).value()};
}

// Asymptotic power between 0.6 and 0.9 for k = 2, 4 and 10. In each pair the second
// design has strong main effects that make varint0 and varint1 differ by 22 to 33
// percent, so the variance check tells the alternative's variance from the null's.
// Every expected count of cases and of controls is at least 22, so an empty cell comes
// with probability below 40·e^-22 per study: no fit fails. At these sizes the
// finite-sample bias of the estimate shifts the simulated power by less than one Monte
// Carlo standard error and its variance by less than 3 percent (measured over 100
// seeds per design).
constexpr Design kDesigns[] = {
    // The calculator's power and varint0/varint1:
    {2, 0.3, 1.0, 1.5, 1.5, 1.6, 1000, 11},    // power 0.690, varint0/varint1 0.98
    {2, 0.4, 2.0, 0.25, 0.25, 1.8, 1200, 12},  // power 0.784, varint0/varint1 1.33
    {4, 0.3, 1.0, 2.0, 1.5, 1.6, 1500, 13},    // power 0.606, varint0/varint1 0.99
    {4, 0.2, 2.0, 0.5, 0.5, 2.5, 900, 14},     // power 0.818, varint0/varint1 1.30
    {10, 0.3, 1.0, 2.0, 1.5, 2.0, 1300, 15},   // power 0.748, varint0/varint1 0.99
    {10, 0.3, 2.0, 0.5, 0.5, 2.5, 1000, 16},   // power 0.874, varint0/varint1 1.22
};
constexpr std::int32_t kStudies = 5000;
// The simulated power is binomial over kStudies: four standard errors.
constexpr double kPowerStandardErrors = 4.0;
// With kStudies estimates the empirical variance has a relative standard error near
// sqrt(2/kStudies) = 2 percent; 10 percent leaves room for that and the finite-sample
// excess, and is well inside the gap to varint0 in the second design of each pair.
constexpr double kVarianceTolerance = 0.10;

// The Wald test of the fitted interaction: its power and the spread of its estimates are
// those of the alternative's variance, which the draws must give. (The score test's
// power is checked in tests/solve/simulated_analysis_test.cpp: where main effects are
// strong, as in the second design of each pair, it is not the calculator's.)
TEST(SimulatePower, AgreesWithTheNormalApproximation) {
  for (const Design& d : kDesigns) {
    const CellModel model = make_model({d.k, d.probg, d.c, d.oretb, d.orgtb, d.orintb});
    const StudyDesign design = design_of(d);
    ExpectedCounts counts;
    PowerValues values;
    ASSERT_TRUE(evaluate_power(
        model, kZalpha, static_cast<double>(design.ncases + design.ncontrols), counts, values));

    std::mt19937_64 rng(d.seed);
    const SimulationSummary s = simulate_power(model, design, kStudies, rng,
                                               analysis_of(TestKind::wald, Tail::upper, kZalpha));
    SCOPED_TRACE(testing::Message() << "k = " << d.k << ", " << design.ncases << " cases, "
                                    << design.ncontrols << " controls");
    ASSERT_EQ(s.status, SimulationStatus::completed);
    EXPECT_EQ(s.studies, kStudies);
    EXPECT_EQ(s.failed, 0);
    const double sd = std::sqrt(values.varint1);
    const double power = tail_power(Tail::upper, kZalpha * sd, model.betaint, sd);
    EXPECT_NEAR(s.power, power, kPowerStandardErrors * s.power_se);
    ASSERT_EQ(s.estimated, kStudies);
    EXPECT_NEAR(s.var_estimate / values.varint1, 1.0, kVarianceTolerance);
  }
}

TEST(SimulatePower, CountsEveryStudyOnce) {
  const Design d = kDesigns[0];
  std::mt19937_64 rng(5);
  const SimulationSummary s =
      simulate_power(make_model({d.k, d.probg, d.c, d.oretb, d.orgtb, d.orintb}), {60, 40}, 400,
                     rng, analysis_of(TestKind::lrt, Tail::both, kZalpha));
  ASSERT_EQ(s.status, SimulationStatus::completed);
  EXPECT_EQ(s.studies, 400);
  EXPECT_EQ(s.estimated + s.failed, s.studies);
  EXPECT_EQ(s.power, s.rejections / 400.0);
}

// About two carriers among 40 controls at a large interaction: many studies leave a cell
// empty, and many of those fits have no maximum. They count as failed and as not
// rejecting, and the summary stays a set of numbers.
TEST(SimulatePower, StudiesWhoseFitFailsCountAsNotRejecting) {
  const CellModel model = make_model({4, 0.05, 1.0, 0.2, 1.0, 5.0});
  std::mt19937_64 rng(9);
  const SimulationSummary s =
      simulate_power(model, {40, 40}, 500, rng, analysis_of(TestKind::wald, Tail::upper, kZalpha));
  ASSERT_EQ(s.status, SimulationStatus::completed);
  EXPECT_GT(s.failed, 0);
  EXPECT_EQ(s.estimated + s.failed, s.studies);
  EXPECT_LE(s.rejections, s.studies - s.failed);
  EXPECT_EQ(s.power, static_cast<double>(s.rejections) / s.studies);
  EXPECT_TRUE(std::isfinite(s.mean_estimate));
  EXPECT_TRUE(std::isfinite(s.var_estimate));
}

TEST(SimulatePower, GivesTheSameSummaryForTheSameSeedFromAnyThread) {
  const Design d = kDesigns[3];
  const CellModel model = make_model({d.k, d.probg, d.c, d.oretb, d.orgtb, d.orintb});
  const StudyDesign design = design_of(d);
  auto run = [&](std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    return simulate_power(model, design, 300, rng,
                          analysis_of(TestKind::wald, Tail::both, kZalpha));
  };
  const SimulationSummary first = run(1);
  const SimulationSummary second = run(2);
  SimulationSummary threaded_first;
  SimulationSummary threaded_second;
  std::thread a([&] { threaded_first = run(1); });
  std::thread b([&] { threaded_second = run(2); });
  a.join();
  b.join();
  for (const auto& [x, y] : {std::pair{first, threaded_first}, {second, threaded_second}}) {
    EXPECT_EQ(x.rejections, y.rejections);
    EXPECT_EQ(x.mean_estimate, y.mean_estimate);
    EXPECT_EQ(x.var_estimate, y.var_estimate);
  }
  EXPECT_NE(first.mean_estimate, second.mean_estimate);
}

TEST(SimulatePower, RefusesWhatItCannotSimulate) {
  const Design& first = kDesigns[0];
  const CellModel valid =
      make_model({first.k, first.probg, first.c, first.oretb, first.orgtb, first.orintb});
  const CellModel unbuilt;
  struct Case {
    const char* what;
    const CellModel* model;
    StudyDesign design;
    std::int32_t studies;
    double zalpha;
    SimulationStatus expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // clang-format off
  const Case cases[] = {
      {"no study", &valid, {100, 100}, 0, kZalpha, SimulationStatus::invalid_design},
      {"negative studies", &valid, {100, 100}, -3, kZalpha, SimulationStatus::invalid_design},
      {"no case", &valid, {0, 100}, 10, kZalpha, SimulationStatus::invalid_design},
      {"no control", &valid, {100, 0}, 10, kZalpha, SimulationStatus::invalid_design},
      {"unbuilt model", &unbuilt, {100, 100}, 10, kZalpha, SimulationStatus::invalid_design},
      {"critical value not a number", &valid, {100, 100}, 10, nan,
       SimulationStatus::invalid_design},
  };
  // clang-format on
  for (const Case& t : cases) {
    std::mt19937_64 rng(1);
    const SimulationSummary s =
        simulate_power(*t.model, t.design, t.studies, rng,
                       analysis_of(TestKind::wald_null, Tail::upper, t.zalpha));
    EXPECT_EQ(s.status, t.expected) << t.what;
    EXPECT_EQ(s.rejections, 0) << t.what;
    EXPECT_EQ(s.power, 0.0) << t.what;
  }
}

// An interaction near the largest double puts every case into the exposed carriers' cell:
// the studies are drawn, and every analysis fails rather than give a statistic that is
// not a number.
TEST(SimulatePower, AnInteractionBeyondAnyDataFailsEveryAnalysis) {
  const CellModel overflowing = make_model({2, 0.3, 1.0, 1.0, 1.0, 1e300});
  for (TestKind test :
       {TestKind::wald_null, TestKind::wald, TestKind::lrt, TestKind::case_only, TestKind::joint}) {
    std::mt19937_64 rng(1);
    const SimulationSummary s =
        simulate_power(overflowing, {100, 100}, 10, rng, analysis_of(test, Tail::both, kZalpha));
    ASSERT_EQ(s.status, SimulationStatus::completed) << test_name(test);
    EXPECT_EQ(s.studies, 10);
    EXPECT_EQ(s.failed, 10);
    EXPECT_EQ(s.power, 0.0);
  }
}

}  // namespace
}  // namespace gxeplan
