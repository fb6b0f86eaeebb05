// A scan's rows: without screening each SNP is the row's test at alpha over the SNPs, bit
// for bit; a screening every SNP passes leaves the same; a SNP without any effect passes
// and is rejected at alpha over the SNPs where the screening keeps the family-wise level
// (Dai et al. 2012), and far more often where it does not, which the rows refuse unless
// allowed; and the searches reach their targets.

#include <gtest/gtest.h>

#include <cmath>

#include "solve/solve.h"

namespace gxeplan {
namespace {

DesignRow design(ExposureKind exposure, TestKind test) {
  DesignRow row;
  row.genotype = GenotypeModel::additive;
  row.maf = 0.25;
  row.exposure = exposure;
  row.exposure_prev = 0.3;
  row.k = 3;
  row.c = 1.0;
  row.oretb = 1.5;
  row.orgtb = 1.2;
  row.orintb = 1.5;
  row.ncases = 4000;
  row.power0 = 0.8;
  row.tail = Tail::both;
  row.test = test;
  row.approximation = Approximation::fixed;
  return row;
}

TEST(ScanRow, WithoutScreeningEachSnpIsTheTestAtAlphaOverTheSnps) {
  for (const TestKind test :
       {TestKind::wald_null, TestKind::wald, TestKind::lrt, TestKind::case_only, TestKind::score,
        TestKind::joint, TestKind::eb}) {
    for (const ExposureKind exposure : {ExposureKind::binary, ExposureKind::quantiles}) {
      DesignRow scan = design(exposure, test);
      scan.snps = 1e6;
      DesignRow one = design(exposure, test);
      one.alpha = 0.05 / 1e6;
      EXPECT_EQ(solve_power(scan).power, solve_power(one).power) << static_cast<int>(test);
      EXPECT_EQ(solve_sample_size(scan).ncases, solve_sample_size(one).ncases)
          << static_cast<int>(test);
    }
  }
  // The calculator's design and test, at its own engine.
  DesignRow calculator;
  calculator.k = 4;
  calculator.probg = 0.3;
  calculator.c = 1.0;
  calculator.oretb = 1.5;
  calculator.orgtb = 2.0;
  calculator.orintb = 2.0;
  calculator.ncases = 3000;
  calculator.snps = 1e4;
  DesignRow alone = calculator;
  alone.snps = 1.0;
  alone.alpha = 0.05 / 1e4;
  EXPECT_EQ(solve_power(calculator).power, solve_power(alone).power);
}

TEST(ScanRow, AScreeningEverySnpPassesIsTheTestAtAlphaOverTheSnps) {
  for (const Screen screen :
       {Screen::marginal, Screen::correlation, Screen::chisq, Screen::cocktail}) {
    for (const TestKind test : {TestKind::wald, TestKind::score, TestKind::eb}) {
      DesignRow scan = design(ExposureKind::binary, test);
      scan.snps = 1e5;
      scan.screen = screen;
      scan.alpha_screen = 1.0 - 1e-12;
      DesignRow unscreened = scan;
      unscreened.screen = Screen::none;
      const RowResult a = solve_power(scan);
      ASSERT_EQ(a.status, RowStatus::ok);
      EXPECT_NEAR(a.pass, 1.0, 1e-9);
      EXPECT_NEAR(a.power, solve_power(unscreened).power, 1e-7)
          << static_cast<int>(screen) << " " << static_cast<int>(test);
    }
  }
}

// A SNP without any effect among 10^5, screened at 10^-3: M times its chance of passing and
// being rejected is the family-wise level where the screening and the test are independent
// for it. Its two chi-square statistics correlate by the exposure's association with
// disease in the sample (some 0.1 at OR_E 1.5, 0.2 to 0.5 at 3), which their quadratic
// form takes, so that it passes at alpha1 all the same (their plain sum of squares passed
// 1.08 to 2.9 times as many); the case-only and empirical-Bayes tests
// after a screening on the association of genotype and exposure are passed and rejected
// together, tens of times the level.
TEST(ScanRow, ASnpWithoutEffectIsRejectedAtTheLevelWhereTheScreeningKeepsIt) {
  struct Case {
    Screen screen;
    TestKind test;
    double lo;  // of M·P(pass, reject)/alpha
    double hi;
    double oretb = 1.5;
    ExposureKind exposure = ExposureKind::binary;
  };
  const Case cases[] = {
      {Screen::marginal, TestKind::wald, 0.999, 1.001},
      {Screen::correlation, TestKind::wald, 0.999, 1.001},
      {Screen::cocktail, TestKind::wald, 0.99, 1.01},
      {Screen::chisq, TestKind::wald, 0.999, 1.001},
      {Screen::chisq, TestKind::wald, 0.999, 1.001, 3.0},
      {Screen::chisq, TestKind::score, 0.999, 1.001, 3.0, ExposureKind::normal},
      {Screen::chisq, TestKind::wald, 0.999, 1.001, 3.0, ExposureKind::quantiles},
      {Screen::marginal, TestKind::case_only, 0.99, 1.001},
      {Screen::cocktail, TestKind::case_only, 0.99, 1.01},
      {Screen::correlation, TestKind::case_only, 50.0, 1e3},
      {Screen::chisq, TestKind::case_only, 50.0, 1e3},
      {Screen::correlation, TestKind::eb, 10.0, 1e3},
      {Screen::chisq, TestKind::eb, 5.0, 1e3},
  };
  SolveSettings allowed;
  allowed.allow_inflated = true;
  for (const Case& c : cases) {
    DesignRow row = design(c.exposure, c.test);
    row.oretb = c.oretb;
    row.orgtb = 1.0;
    row.orintb = 1.0;
    row.ncases = 5000;
    row.snps = 1e5;
    row.screen = c.screen;
    row.alpha_screen = 1e-3;
    const RowResult r = solve_row(row, allowed);
    ASSERT_EQ(r.status, RowStatus::ok);
    const double ratio = r.power * row.snps / row.alpha;
    EXPECT_GT(ratio, c.lo) << static_cast<int>(c.screen) << " " << static_cast<int>(c.test);
    EXPECT_LT(ratio, c.hi) << static_cast<int>(c.screen) << " " << static_cast<int>(c.test)
                           << " OR_E " << c.oretb;
    // Where the level is kept, the screening alone passes the SNP at alpha1.
    if (c.hi < 2.0) {
      EXPECT_NEAR(r.pass / row.alpha_screen, 1.0, 2e-3) << static_cast<int>(c.screen);
    }
    // Refused unless allowed; labelled when allowed.
    const bool inflated = c.lo > 2.0;
    EXPECT_EQ(r.inflated, inflated);
    EXPECT_EQ(row_applies(row, SolveSettings{}), !inflated);
  }
}

TEST(ScanRow, ARowWhoseScreeningItsTestCannotTakeSaysWhy) {
  DesignRow joint = design(ExposureKind::binary, TestKind::joint);
  joint.snps = 1e5;
  joint.screen = Screen::marginal;
  joint.alpha_screen = 1e-3;
  const RowResult refused = solve_row(joint, SolveSettings{});
  EXPECT_EQ(refused.status, RowStatus::inapplicable);
  EXPECT_EQ(status_text(refused), "joint takes no screening");
  DesignRow eb = design(ExposureKind::binary, TestKind::eb);
  eb.snps = 1e5;
  eb.screen = Screen::correlation;
  eb.alpha_screen = 1e-3;
  EXPECT_EQ(status_text(solve_row(eb, SolveSettings{})), "correlation screening inflates eb");
  SolveSettings allowed;
  allowed.allow_inflated = true;
  EXPECT_EQ(status_text(solve_row(eb, allowed)), "level inflated");
  EXPECT_EQ(row_applicability(eb, SolveSettings{}).refusal,
            "--screen correlation with --test eb does not keep the family-wise level: a SNP "
            "without interaction passes the screening and the test together (Dai et al. "
            "2012); give --allow-inflated to compute it anyway");
}

// The number of cases found is where the power crosses the target, 1 % either side.
TEST(ScanRow, TheSearchesOfAScanReachTheirTargets) {
  struct Case {
    Screen screen;
    TestKind test;
  };
  for (const Case c :
       {Case{Screen::marginal, TestKind::wald}, Case{Screen::chisq, TestKind::wald},
        Case{Screen::cocktail, TestKind::wald}, Case{Screen::marginal, TestKind::eb}}) {
    DesignRow row = design(ExposureKind::binary, c.test);
    row.snps = 1e6;
    row.screen = c.screen;
    row.alpha_screen = 1e-4;
    const RowResult n = solve_sample_size(row);
    ASSERT_EQ(n.status, RowStatus::ok);
    DesignRow fewer = row;
    fewer.ncases = static_cast<std::int32_t>(std::floor(0.99 * static_cast<double>(n.ncases)));
    DesignRow more = row;
    more.ncases = static_cast<std::int32_t>(std::ceil(1.01 * static_cast<double>(n.ncases)));
    EXPECT_LT(solve_power(fewer).power, row.power0) << static_cast<int>(c.screen);
    EXPECT_GT(solve_power(more).power, row.power0) << static_cast<int>(c.screen);
    const RowResult ror = solve_detectable_ror(row);
    ASSERT_EQ(ror.status, RowStatus::ok);
    DesignRow at = row;
    at.orintb = ror.orintb;
    EXPECT_NEAR(solve_power(at).power, row.power0, 1e-6) << static_cast<int>(c.screen);
  }
}

}  // namespace
}  // namespace gxeplan
