// A scan's power against a route that integrates the other way round: over the screening
// statistics, by Boost's adaptive Gauss-Kronrod rules (nested for two statistics, in
// polar coordinates outside the chi-square's ellipse), of the test's conditional tail; with
// correlations large enough to matter and levels spread as a scan's are. And the
// identities: without correlation the power is the product of passing and rejecting;
// without screening, the test's own tail.

#include "solve/scan_power.h"

#include <gtest/gtest.h>

#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/bivariate_normal.h"
#include "solve/binomial_quadrature.h"
#include "solve/critical_value.h"

namespace gxeplan {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

double adaptive(const auto& f, double a, double b) {
  return boost::math::quadrature::gauss_kronrod<double, 31>::integrate(f, a, b, 15, 1e-14);
}

double density(double z) { return std::exp(-0.5 * z * z) / std::sqrt(2.0 * std::numbers::pi); }

// A scan's normal vector: screening statistics with real means, the test correlated with
// both, and the case-control test with everything.
ScanGaussian example() {
  ScanGaussian g;
  const double mean[4] = {2.5, 3.2, 5.1, 4.0};
  const double sd[4] = {1.05, 0.97, 0.93, 1.02};
  const double r[4][4] = {
      {1.0, 0.3, -0.2, 0.25}, {0.3, 1.0, 0.35, 0.4}, {-0.2, 0.35, 1.0, 0.5}, {0.25, 0.4, 0.5, 1.0}};
  for (int a = 0; a < 4; ++a) {
    g.mean[a] = mean[a];
    for (int b = 0; b < 4; ++b) g.cov[a][b] = r[a][b] * sd[a] * sd[b];
  }
  return g;
}

// P(T beyond c in the tail | the screening statistics at s), T at place y.
double test_given(const ScanGaussian& g, int y, const int* places, int count, const double* s,
                  double c, Tail tail) {
  // The regression of T on the screening statistics.
  double mean = g.mean[y];
  double variance = g.cov[y][y];
  if (count == 1) {
    const int p = places[0];
    mean += g.cov[y][p] / g.cov[p][p] * (s[0] - g.mean[p]);
    variance -= g.cov[y][p] * g.cov[y][p] / g.cov[p][p];
  } else {
    const int p = places[0];
    const int q = places[1];
    const double det = g.cov[p][p] * g.cov[q][q] - g.cov[p][q] * g.cov[p][q];
    const double bp = (g.cov[y][p] * g.cov[q][q] - g.cov[y][q] * g.cov[p][q]) / det;
    const double bq = (g.cov[y][q] * g.cov[p][p] - g.cov[y][p] * g.cov[p][q]) / det;
    mean += bp * (s[0] - g.mean[p]) + bq * (s[1] - g.mean[q]);
    variance -= bp * g.cov[y][p] + bq * g.cov[y][q];
  }
  const double sd = std::sqrt(variance);
  double p = 0.0;
  if (tail != Tail::lower) p += normal_upper((g.scale[y] * c - mean) / sd);
  if (tail != Tail::upper) p += normal_lower((-g.scale[y] * c - mean) / sd);
  return p;
}

double density2(const ScanGaussian& g, int p, int q, double x, double y) {
  const double a = g.cov[p][p], b = g.cov[p][q], d = g.cov[q][q];
  const double det = a * d - b * b;
  const double dx = x - g.mean[p], dy = y - g.mean[q];
  return std::exp(-0.5 * (d * dx * dx - 2.0 * b * dx * dy + a * dy * dy) / det) /
         (2.0 * std::numbers::pi * std::sqrt(det));
}

// The other order, level by level.
double reference(Screen screen, double alpha1, Tail tail, const ScanGaussian& g,
                 const StepTwoLevels& levels) {
  double power = 0.0;
  const int one[1] = {kMarginalPlace};
  const int two[2] = {kMarginalPlace, kCorrelationPlace};
  for (std::size_t i = 0; i < levels.weights.size(); ++i) {
    const double c = levels.critical[i];
    double p = 0.0;
    if (screen == Screen::marginal) {
      double u = 0.0;
      critical_value(alpha1, u);
      const double sd = std::sqrt(g.cov[0][0]);
      const auto f = [&](double s) {
        return density((s - g.mean[0]) / sd) / sd * test_given(g, kTestPlace, one, 1, &s, c, tail);
      };
      p = adaptive(f, -kInf, -u) + adaptive(f, u, kInf);
    } else if (screen == Screen::chisq) {
      // Outside the ellipse (s0² - 2ρ·s0·s1 + s1²)/(1 - ρ²) = c: s0 = r·cos, s1 = ρ·r·cos +
      // sqrt(1 - ρ²)·r·sin, whose Jacobian is sqrt(1 - ρ²)·r.
      const double rc = std::sqrt(-2.0 * std::log(alpha1));
      const double rho = g.null_correlation;
      const double root = std::sqrt(1.0 - rho * rho);
      const auto outer = [&](double theta) {
        const auto inner = [&](double r) {
          const double s[2] = {r * std::cos(theta),
                               rho * r * std::cos(theta) + root * r * std::sin(theta)};
          return root * r * density2(g, 0, 1, s[0], s[1]) *
                 test_given(g, kTestPlace, two, 2, s, c, tail);
        };
        return adaptive(inner, rc, kInf);
      };
      p = adaptive(outer, 0.0, 2.0 * std::numbers::pi);
    } else {
      // Cocktail: the marginal passers by the test, the others passing on the correlation
      // by the case-control test.
      double u = 0.0;
      critical_value(-std::expm1(0.5 * std::log1p(-alpha1)), u);
      const double sd = std::sqrt(g.cov[0][0]);
      const auto marginal = [&](double s) {
        return density((s - g.mean[0]) / sd) / sd * test_given(g, kTestPlace, one, 1, &s, c, tail);
      };
      p = adaptive(marginal, -kInf, -u) + adaptive(marginal, u, kInf);
      const auto outer = [&](double s1) {
        const auto inner = [&](double s2) {
          const double s[2] = {s1, s2};
          return density2(g, 0, 1, s1, s2) * test_given(g, kCaseControlPlace, two, 2, s, c, tail);
        };
        return adaptive(inner, -kInf, -u) + adaptive(inner, u, kInf);
      };
      p += adaptive(outer, -u, u);
    }
    power += levels.weights[i] * p;
  }
  return power;
}

// The route's own tolerance is 1e-14 per integral; the two agree to 3e-12, and to 1.3e-11
// for the chi-square's disk.
constexpr double kAgreement = 5e-11;

TEST(ScanPower, AgreesWithIntegrationOverTheScreeningStatistics) {
  ScanGaussian g = example();
  g.separate_case_control = true;
  // The chisq screening's ellipse, not its circle; the other screenings do not look at it.
  g.null_correlation = 0.3;
  for (const auto& [snps, alpha1] :
       {std::pair{1e4, 1e-3}, std::pair{1e6, 1e-4}, std::pair{30.0, 0.1}}) {
    StepTwoLevels levels;
    for (Screen screen : {Screen::marginal, Screen::chisq, Screen::cocktail}) {
      ASSERT_TRUE(step_two_levels(0.05, snps, screen, alpha1, levels));
      for (Tail tail : {Tail::upper, Tail::both}) {
        const double power = scan_power(screen, alpha1, tail, g, levels);
        EXPECT_NEAR(power, reference(screen, alpha1, tail, g, levels), kAgreement)
            << "screen " << static_cast<int>(screen) << " snps " << snps << " alpha1 " << alpha1;
        EXPECT_GT(power, 0.01);
      }
    }
  }
}

TEST(ScanPower, WithoutCorrelationPassingAndRejectingMultiply) {
  ScanGaussian g = example();
  for (int a = 0; a < 4; ++a) {
    for (int b = 0; b < 4; ++b) {
      if (a != b && (a == kTestPlace || b == kTestPlace)) g.cov[a][b] = 0.0;
    }
  }
  StepTwoLevels levels;
  for (Screen screen : {Screen::marginal, Screen::correlation, Screen::chisq, Screen::cocktail}) {
    ASSERT_TRUE(step_two_levels(0.05, 1e5, screen, 1e-3, levels));
    double reject = 0.0;
    const double sd = std::sqrt(g.cov[kTestPlace][kTestPlace]);
    for (std::size_t i = 0; i < levels.weights.size(); ++i) {
      reject += levels.weights[i] * (normal_upper((levels.critical[i] - g.mean[kTestPlace]) / sd) +
                                     normal_lower((-levels.critical[i] - g.mean[kTestPlace]) / sd));
    }
    EXPECT_NEAR(scan_power(screen, 1e-3, Tail::both, g, levels),
                screen_pass(screen, 1e-3, g) * reject, 1e-12)
        << static_cast<int>(screen);
  }
}

TEST(ScanPower, WithoutScreeningIsTheTestsTailAtAlphaOverTheSnps) {
  const ScanGaussian g = example();
  StepTwoLevels levels;
  ASSERT_TRUE(step_two_levels(0.05, 1e6, Screen::none, 0.0, levels));
  ASSERT_EQ(levels.critical.size(), 1u);
  double z = 0.0;
  ASSERT_TRUE(critical_value(5e-8, z));
  EXPECT_EQ(levels.critical[0], z);
  const double sd = std::sqrt(g.cov[kTestPlace][kTestPlace]);
  for (Tail tail : {Tail::upper, Tail::lower, Tail::both}) {
    EXPECT_NEAR(scan_power(Screen::none, 0.0, tail, g, levels),
                tail_power(tail, z, g.mean[kTestPlace], sd), 1e-15);
  }
  // One SNP: the step-2 level is alpha itself, whatever passes.
  ASSERT_TRUE(step_two_levels(0.05, 1.0, Screen::marginal, 1e-3, levels));
  ASSERT_EQ(levels.critical.size(), 1u);
  critical_value(0.05, z);
  EXPECT_EQ(levels.critical[0], z);
}

}  // namespace
}  // namespace gxeplan
