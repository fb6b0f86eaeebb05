// The simulated power of a scan's whole procedure for the causal SNP (sim/scan_study.h:
// step 1 fitted to each study, the SNPs passing drawn as 1 + Binomial(M - 1, alpha1),
// step 2's analysis at alpha over them) against the asymptotic power of both steps'
// joint distribution (solve/scan_power.h): within four Monte Carlo standard errors for
// every procedure, with the case-control, case-only and empirical-Bayes tests where they
// keep the level, on designs of every genotype model and exposure kind. M = 10^5 and
// alpha1 = 10^-4 keep step 2's level (alpha over about 11 SNPs passing) within reach of the
// studies drawn, and pass the SNP a fifth to four fifths of the time.

#include <gtest/gtest.h>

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

constexpr std::uint64_t kSeed = 24;
constexpr std::int32_t kStudies = 3000;
constexpr double kStandardErrors = 4.0;

DesignRow scan(G genotype, double p, E exposure, double k_or_prevalence, double oretb, double orgtb,
               double orintb, std::int32_t ncases) {
  DesignRow row;
  set_genotype_and_exposure(row, genotype, p, exposure, k_or_prevalence);
  row.c = 1;
  row.oretb = oretb;
  row.orgtb = orgtb;
  row.orintb = orintb;
  row.ncases = ncases;
  row.tail = Tail::both;
  row.approximation = Approximation::fixed;
  row.snps = 1e5;
  row.alpha_screen = 1e-4;
  return row;
}

struct Design {
  const char* name;
  DesignRow row;
};

// Powers of a tenth to two thirds after screening, the SNP passing each screening a
// sixth to nine tenths of the time.
const Design kDesigns[] = {
    {"CarrierQuantiles", scan(G::carrier, 0.3, E::quantiles, 4, 1.4, 1.1, 2.0, 900)},
    {"DominantBinary", scan(G::dominant, 0.25, E::binary, 0.3, 1.5, 1.1, 1.7, 1000)},
    {"RecessiveBinary", scan(G::recessive, 0.4, E::binary, 0.4, 1.3, 1.1, 1.8, 1200)},
    {"AdditiveQuantiles", scan(G::additive, 0.3, E::quantiles, 3, 1.5, 1.08, 1.7, 1000)},
    {"AdditiveNormal", scan(G::additive, 0.25, E::normal, 0, 1.4, 1.08, 1.35, 700)},
};

struct Case {
  const Design* design;
  Screen screen;
  TestKind test;
};

std::vector<Case> cases() {
  std::vector<Case> out;
  for (const Design& d : kDesigns) {
    for (Screen screen :
         {Screen::none, Screen::marginal, Screen::correlation, Screen::chisq, Screen::cocktail}) {
      out.push_back({&d, screen, TestKind::wald});
    }
    // The case-only and empirical-Bayes tests after the screenings that keep their level.
    for (TestKind test : {TestKind::case_only, TestKind::eb}) {
      for (Screen screen : {Screen::marginal, Screen::cocktail}) out.push_back({&d, screen, test});
    }
  }
  return out;
}

std::string screen_name(Screen screen) {
  static const char* const names[] = {"none", "marginal", "correlation", "chisq", "cocktail"};
  return names[static_cast<int>(screen)];
}

class ScanSimulation : public testing::TestWithParam<Case> {};

TEST_P(ScanSimulation, AgreesWithThePowerOfBothStepsTogether) {
  DesignRow row = GetParam().design->row;
  row.screen = GetParam().screen;
  row.test = GetParam().test;
  const RowResult result = solve_row(row, {Solve::power});
  ASSERT_EQ(result.status, RowStatus::ok);
  const RowSimulation s = simulate_row(row, result, Solve::power, kStudies, kSeed);
  ASSERT_TRUE(s.done);
  const double se = std::sqrt(result.power * (1.0 - result.power) / kStudies);
  EXPECT_NEAR(s.power, result.power, kStandardErrors * se) << s.failed << " failed analyses";
}

INSTANTIATE_TEST_SUITE_P(Designs, ScanSimulation, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& param) {
                           std::string test(test_name(param.param.test));
                           if (test == "case-only") test = "caseonly";
                           return std::string(param.param.design->name) + "_" +
                                  screen_name(param.param.screen) + "_" + test;
                         });

}  // namespace
}  // namespace gxeplan
