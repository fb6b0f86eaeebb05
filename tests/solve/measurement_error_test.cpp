// Rows measured with error: the error-free values give today's figures and draws bit for
// bit, and on designs of every kind of error the simulated power of the analysis run on
// the measured data (sim/measurement.h) lies within four Monte Carlo standard errors of
// the asymptotic power of the same analysis (engine/design/observed_model.h).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "solve/simulate_row.h"
#include "solve/solve.h"
#include "solve/tests.h"
#include "tests/support/study_builder.h"

namespace gxeplan {
namespace {

using G = GenotypeModel;
using E = ExposureKind;
using T = TestKind;

constexpr std::uint64_t kSeed = 26;

DesignRow row_of(G genotype, double p, E exposure, double k_or_prevalence, double c, double oretb,
                 double orgtb, double orintb, std::int32_t ncases, T test) {
  DesignRow row;
  set_genotype_and_exposure(row, genotype, p, exposure, k_or_prevalence);
  row.c = c;
  row.oretb = oretb;
  row.orgtb = orgtb;
  row.orintb = orintb;
  row.ncases = ncases;
  row.test = test;
  row.tail = Tail::both;
  row.approximation = Approximation::fixed;
  return row;
}

// The error-free values given: each the fallback or the same as it (the cases' own
// sensitivity and specificity of 1, the true genotype model the one analysed).
DesignRow with_error_free_values(DesignRow row) {
  row.sensitivity = 1.0;
  row.specificity = 1.0;
  row.case_sensitivity = 1.0;
  row.case_specificity = 1.0;
  row.reliability = 1.0;
  row.genotype_r2 = 1.0;
  switch (row.genotype) {
    case G::dominant:
      row.true_genotype = TrueGenotype::dominant;
      break;
    case G::recessive:
      row.true_genotype = TrueGenotype::recessive;
      break;
    case G::additive:
      row.true_genotype = TrueGenotype::additive;
      break;
    case G::carrier:
    case G::codominant:
      break;
  }
  return row;
}

TEST(MeasurementError, ErrorFreeValuesGiveTodaysFiguresAndDrawsBitForBit) {
  const DesignRow rows[] = {
      row_of(G::carrier, 0.3, E::quantiles, 4, 1, 1.5, 2, 2, 300, T::wald_null),
      row_of(G::carrier, 0.3, E::binary, 0.3, 1, 1.5, 1.5, 2, 800, T::wald),
      row_of(G::additive, 0.2, E::binary, 0.3, 2, 1.5, 1.2, 1.5, 600, T::lrt),
      row_of(G::dominant, 0.25, E::normal, 0, 1, 1.4, 1.3, 1.5, 300, T::score),
      row_of(G::recessive, 0.4, E::quantiles, 3, 1, 1.3, 1.2, 1.6, 700, T::case_only),
      row_of(G::additive, 0.3, E::binary, 0.3, 1, 1.5, 1.2, 1.5, 500, T::joint),
  };
  for (const DesignRow& today : rows) {
    SCOPED_TRACE(testing::Message()
                 << static_cast<int>(today.genotype) << " " << static_cast<int>(today.exposure)
                 << " " << test_name(today.test));
    const DesignRow given = with_error_free_values(today);
    for (Approximation a : {Approximation::fixed, Approximation::local}) {
      DesignRow t = today;
      DesignRow g = given;
      t.approximation = g.approximation = a;
      const RowResult expected = solve_power(t);
      const RowResult result = solve_power(g);
      ASSERT_EQ(result.status, RowStatus::ok);
      EXPECT_EQ(result.power, expected.power);
      t.power0 = g.power0 = 0.8;
      EXPECT_EQ(solve_sample_size(g).ncases, solve_sample_size(t).ncases);
      EXPECT_EQ(solve_detectable_ror(g).orintb, solve_detectable_ror(t).orintb);
    }
    // At their fallbacks the new parameters leave the stream as it was; the cases' own
    // sensitivity of 1 is no fallback (0, the controls'), so it draws from a stream of its
    // own, of the same studies' law.
    DesignRow at_fallback = given;
    at_fallback.case_sensitivity = 0.0;
    at_fallback.case_specificity = 0.0;
    at_fallback.true_genotype = TrueGenotype::analysed;
    EXPECT_EQ(design_stream_seed(kSeed, at_fallback, Solve::power),
              design_stream_seed(kSeed, today, Solve::power));
    const RowResult result = solve_power(today);
    const RowSimulation expected = simulate_row(today, result, Solve::power, 200, kSeed);
    const RowSimulation simulated = simulate_row(at_fallback, result, Solve::power, 200, kSeed);
    ASSERT_TRUE(simulated.done);
    EXPECT_EQ(simulated.power, expected.power);
    EXPECT_NE(design_stream_seed(kSeed, given, Solve::power),
              design_stream_seed(kSeed, today, Solve::power));
  }
}

// Designs of every kind of error, each with the test its analysis runs; 4000 studies
// from the row's own stream. Each asymptotic power is the fixed alternative's.
TEST(MeasurementError, SimulatedPowerOfTheMeasuredDataIsWithinFourMonteCarloErrors) {
  std::vector<DesignRow> rows;
  // The design: a binary exposure of sensitivity 0.8 and specificity 0.9.
  DesignRow r = row_of(G::carrier, 0.3, E::binary, 0.3, 1, 1.5, 1.5, 2, 800, T::wald);
  r.sensitivity = 0.8;
  r.specificity = 0.9;
  rows.push_back(r);
  // Differential error (recall bias).
  r = row_of(G::additive, 0.25, E::binary, 0.4, 1, 1.4, 1.2, 1.5, 600, T::lrt);
  r.sensitivity = 0.8;
  r.specificity = 0.95;
  r.case_sensitivity = 0.9;
  r.case_specificity = 0.9;
  rows.push_back(r);
  // Quantiles cut from a measure of reliability 0.6.
  r = row_of(G::carrier, 0.3, E::quantiles, 4, 1, 1.5, 1.5, 2, 700, T::score);
  r.reliability = 0.6;
  rows.push_back(r);
  // A normal exposure of reliability 0.5.
  r = row_of(G::additive, 0.3, E::normal, 0, 1, 1.5, 1.2, 1.3, 400, T::wald);
  r.reliability = 0.5;
  rows.push_back(r);
  // A proxy SNP of r² 0.6, analysed by the case-only test.
  r = row_of(G::dominant, 0.25, E::binary, 0.3, 1, 1.5, 1.2, 1.6, 500, T::case_only);
  r.genotype_r2 = 0.6;
  rows.push_back(r);
  // Additive analysed, recessive truth.
  r = row_of(G::additive, 0.35, E::binary, 0.3, 1, 1.5, 1.2, 2, 800, T::wald);
  r.true_genotype = TrueGenotype::recessive;
  rows.push_back(r);
  // The codominant analysis's 2-df tests, with a recessive truth and with error.
  r = row_of(G::codominant, 0.35, E::quantiles, 3, 1, 1.5, 1.2, 2, 800, T::lrt);
  r.true_genotype = TrueGenotype::recessive;
  rows.push_back(r);
  r = row_of(G::codominant, 0.3, E::binary, 0.35, 1.5, 1.4, 1.2, 1.6, 900, T::wald);
  r.sensitivity = 0.85;
  r.specificity = 0.9;
  r.genotype_r2 = 0.8;
  rows.push_back(r);
  for (const DesignRow& row : rows) {
    SCOPED_TRACE(testing::Message()
                 << static_cast<int>(row.genotype) << " " << static_cast<int>(row.exposure) << " "
                 << test_name(row.test));
    const RowResult result = solve_power(row);
    ASSERT_EQ(result.status, RowStatus::ok);
    const RowSimulation simulated = simulate_row(row, result, Solve::power, 4000, kSeed);
    ASSERT_TRUE(simulated.done);
    EXPECT_EQ(simulated.failed, 0);
    EXPECT_LE(std::fabs(simulated.power - result.power), 4.0 * simulated.power_se)
        << result.power << " simulated " << simulated.power;
  }
}

}  // namespace
}  // namespace gxeplan
