// Golub and Welsch's rule for the binomial against the sum over the support, its terms by
// the ratio of consecutive probabilities from the mode (no lgamma, whose rounding at a
// million trials moves each term by 1e-9), for the function a scan averages: a test's
// power at alpha over one plus the null SNPs passing. Every regime of binomial_points is
// met, and the exact cases: a rule of as many nodes as the support sums it.

#include "solve/binomial_quadrature.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <vector>

#include "engine/bivariate_normal.h"
#include "solve/critical_value.h"

namespace gxeplan {
namespace {

// The power at alpha/(1 + k) of a statistic of mean mu and unit spread, both tails.
double power_at(double k, double mu) {
  double z = 0.0;
  EXPECT_TRUE(critical_value(0.05 / (1.0 + k), z));
  return normal_upper(z - mu) + normal_lower(-z - mu);
}

double support_sum(std::int64_t n, double p, double mu) {
  const double mean = static_cast<double>(n) * p;
  const double sd = std::sqrt(mean * (1.0 - p));
  const auto lo = std::max<std::int64_t>(0, static_cast<std::int64_t>(mean - 40.0 * sd - 40.0));
  const auto hi = std::min<std::int64_t>(n, static_cast<std::int64_t>(mean + 40.0 * sd + 40.0));
  const auto mode =
      std::clamp(static_cast<std::int64_t>((static_cast<double>(n) + 1.0) * p), lo, hi);
  std::vector<double> w(static_cast<std::size_t>(hi - lo + 1), 0.0);
  w[static_cast<std::size_t>(mode - lo)] = 1.0;
  for (std::int64_t k = mode; k < hi; ++k) {
    w[static_cast<std::size_t>(k + 1 - lo)] = w[static_cast<std::size_t>(k - lo)] *
                                              static_cast<double>(n - k) /
                                              static_cast<double>(k + 1) * p / (1.0 - p);
  }
  for (std::int64_t k = mode; k > lo; --k) {
    w[static_cast<std::size_t>(k - 1 - lo)] = w[static_cast<std::size_t>(k - lo)] *
                                              static_cast<double>(k) /
                                              static_cast<double>(n - k + 1) * (1.0 - p) / p;
  }
  double total = 0.0;
  for (double v : w) total += v;
  double sum = 0.0;
  for (std::int64_t k = lo; k <= hi; ++k) {
    sum += w[static_cast<std::size_t>(k - lo)] / total * power_at(static_cast<double>(k), mu);
  }
  return sum;
}

// The largest error over the table is 1.2e-11, relative 3e-10, at a mean of 10 SNPs passing
// and a power of 0.035, where the function's logarithmic singularity at -1 lies closest to
// the mass; elsewhere below 1e-12.
constexpr double kRuleTolerance = 2e-11;

TEST(BinomialQuadrature, AveragesAScansPowerOverTheSnpsPassingAsTheSupportSumDoes) {
  struct Case {
    std::int64_t n;
    double p;
  };
  // Means of 1e-4 to 1e6 null SNPs passing: every regime of binomial_points.
  const Case cases[] = {{9999, 1e-8},  {9999, 1e-5},   {99999, 1e-5}, {99999, 3e-5},
                        {99999, 1e-4}, {99999, 2e-4},  {9999, 1e-3},  {999999, 1e-4},
                        {99999, 4e-3}, {999999, 1e-2}, {100, 0.3},    {9999999, 0.1}};
  for (const Case& c : cases) {
    BinomialQuadrature rule;
    ASSERT_TRUE(
        binomial_quadrature(c.n, c.p, binomial_points(static_cast<double>(c.n) * c.p), rule));
    double total = 0.0;
    for (double w : rule.weights) total += w;
    EXPECT_NEAR(total, 1.0, 1e-14);
    for (const double mu : {1.0, 3.0, 6.0}) {
      double sum = 0.0;
      for (std::size_t i = 0; i < rule.nodes.size(); ++i) {
        sum += rule.weights[i] * power_at(rule.nodes[i], mu);
      }
      EXPECT_NEAR(sum, support_sum(c.n, c.p, mu), kRuleTolerance)
          << c.n << " " << c.p << " mu " << mu;
    }
  }
}

TEST(BinomialQuadrature, ARuleAsLargeAsTheSupportIsTheBinomialItself) {
  // Five trials: six nodes at 0..5 with the binomial's probabilities.
  BinomialQuadrature rule;
  ASSERT_TRUE(binomial_quadrature(5, 0.3, 12, rule));
  ASSERT_EQ(rule.nodes.size(), 6u);
  const double pmf[6] = {0.16807, 0.36015, 0.3087, 0.1323, 0.02835, 0.00243};
  for (std::size_t k = 0; k < 6; ++k) {
    EXPECT_NEAR(rule.nodes[k], static_cast<double>(k), 1e-12);
    EXPECT_NEAR(rule.weights[k], pmf[k], 1e-14);
  }
  // Degenerate distributions: one node.
  for (const auto& [n, p, at] :
       {std::tuple{std::int64_t{0}, 0.5, 0.0}, std::tuple{std::int64_t{10}, 0.0, 0.0},
        std::tuple{std::int64_t{10}, 1.0, 10.0}}) {
    ASSERT_TRUE(binomial_quadrature(n, p, 12, rule));
    ASSERT_EQ(rule.nodes.size(), 1u);
    EXPECT_EQ(rule.nodes[0], at);
    EXPECT_EQ(rule.weights[0], 1.0);
  }
}

}  // namespace
}  // namespace gxeplan
