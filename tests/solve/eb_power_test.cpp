// The empirical-Bayes test's power against its distribution written out by hand for the
// local approximation (Mukherjee and Chatterjee's covariance: given D = sqrt(N)·(b_cc -
// b_co), sqrt(N)·b_cc is normal with mean sqrt(N)·b_cc's limit plus D's deviation and
// variance v_co) and integrated by Boost's adaptive Gauss-Kronrod rule; its bias, none by
// symmetry when genotype and exposure are independent, and that of a common disease.

#include "solve/eb_power.h"

#include <gtest/gtest.h>

#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <cmath>
#include <memory>
#include <numbers>

#include "engine/bivariate_normal.h"
#include "engine/design/design_model.h"
#include "solve/critical_value.h"

namespace gxeplan {
namespace {

DesignInput carrier_binary(double prevalence) {
  DesignInput d;
  d.genotype = GenotypeModel::carrier;
  d.probg = 0.25;
  d.exposure = ExposureKind::binary;
  d.exposure_prev = 0.3;
  d.c = 1.0;
  d.oretb = 1.3;
  d.orgtb = 1.2;
  d.orintb = 1.6;
  d.population = prevalence > 0.0;
  d.prevalence = prevalence;
  return d;
}

ScanDesign scan_of(const DesignInput& d) {
  auto model = std::make_unique<DesignModel>();
  EXPECT_EQ(build_design_model(d, *model), DesignStatus::built);
  ScanDesign scan;
  EXPECT_TRUE(build_scan_design(*model, RatioStatistic{}, TestKind::eb, false, scan));
  return scan;
}

// P(T_EB beyond z in the tail) by hand, local approximation.
double by_hand(const ScanDesign& scan, double ntot, double z, Tail tail) {
  const double vcc = scan.eb_mean[kEbVarianceCc];
  const double vco = scan.eb_mean[kEbVarianceCo];
  const double root = std::sqrt(ntot);
  const double b = root * scan.eb_mean[kEbCaseControl];
  const double mean_d = b - root * scan.eb_mean[kEbCaseOnly];
  const double sd_d = std::sqrt(vcc - vco);
  const auto given = [&](double d) {
    const double k = vcc / (d * d + vcc);
    const double a = 1.0 - k + 2.0 * d * d * k * k / vcc;
    const double w = std::sqrt(a * a * vcc + (1.0 - a * a) * vco);
    const double centre = b + (d - mean_d);  // E[sqrt(N)·b_cc | D = d]
    double p = 0.0;
    if (tail != Tail::lower) p += normal_upper((z * w + k * d - centre) / std::sqrt(vco));
    if (tail != Tail::upper) p += normal_lower((-z * w + k * d - centre) / std::sqrt(vco));
    const double s = (d - mean_d) / sd_d;
    return std::exp(-0.5 * s * s) / (sd_d * std::sqrt(2.0 * std::numbers::pi)) * p;
  };
  using Rule = boost::math::quadrature::gauss_kronrod<double, 31>;
  // D's density leaves 1e-31 beyond 12 standard deviations.
  return Rule::integrate(given, mean_d - 12.0 * sd_d, mean_d + 12.0 * sd_d, 15, 1e-13);
}

// The adaptive rule's tolerance is 1e-13 and the trapezoidal rule's error near exp(-31):
// the two agree to 1.1e-15.
constexpr double kAgreement = 1e-13;

TEST(EbPower, LocalPowerIsTheMixtureOverTheEstimatesDifference) {
  const ScanDesign scan = scan_of(carrier_binary(0.0));
  for (const double ntot : {500.0, 4000.0, 20000.0}) {
    for (const double alpha : {0.05, 5e-8}) {
      double z = 0.0;
      ASSERT_TRUE(critical_value(alpha, z));
      const StepTwoLevels levels{{1.0}, {z}};
      for (Tail tail : {Tail::upper, Tail::lower, Tail::both}) {
        const EbPower eb =
            eb_power(scan, ntot, Approximation::local, Screen::none, 0.0, tail, levels);
        ASSERT_TRUE(eb.computed);
        EXPECT_NEAR(eb.power, by_hand(scan, ntot, z, tail), kAgreement)
            << ntot << " " << alpha << " " << static_cast<int>(tail);
      }
    }
  }
}

TEST(EbPower, IsUnbiasedUnderIndependenceAndShrinksAPrevalentDesignsCaseOnlyBias) {
  const StepTwoLevels levels{{1.0}, {1.959963984540054}};
  const ScanDesign independent = scan_of(carrier_binary(0.0));
  EXPECT_NEAR(
      eb_power(independent, 4000.0, Approximation::fixed, Screen::none, 0.0, Tail::both, levels)
          .bias,
      0.0, 1e-15);
  // A common disease: the case-only estimate is biased, the case-control one is not, and
  // the shrinkage leaves part of the bias, less as the studies grow and D moves away.
  const ScanDesign common = scan_of(carrier_binary(0.2));
  const double case_only = common.eb_mean[kEbCaseOnly] - common.eb_mean[kEbCaseControl];
  ASSERT_GT(std::fabs(case_only), 0.01);
  double previous = case_only;
  for (const double ntot : {1000.0, 10000.0, 100000.0}) {
    const double bias =
        eb_power(common, ntot, Approximation::fixed, Screen::none, 0.0, Tail::both, levels).bias;
    EXPECT_GT(bias / case_only, 0.0) << ntot;
    EXPECT_LT(std::fabs(bias), std::fabs(previous)) << ntot;
    previous = bias;
  }
}

}  // namespace
}  // namespace gxeplan
