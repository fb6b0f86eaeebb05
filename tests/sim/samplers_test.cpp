// Tests of the simulation's samplers: each draw's distribution against an exact one by a
// chi-square test at a fixed seed, over the ranges the simulation draws at (inversion and
// BTRD, p near 0 and near 1, counts beyond 2^31), a few draws pinned bit for bit, the
// Stirling correction against tools/stirling_correction_reference.py and Leva's bounds
// against the region they bound.

#include "sim/samplers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace gxeplan {
namespace {

// Every test draws from its own generator with a fixed seed, so each statistic is one fixed
// number; the critical values are those of a test at level 1e-4 all the same, so that a
// sampler that passes does so with room rather than by the luck of the seed.
constexpr double kCriticalZ = 3.719;  // the upper 1e-4 point of N(0, 1)

// The upper 1e-4 point of the chi-square distribution with df degrees of freedom, by the
// cube-root normal approximation of Wilson and Hilferty, within 1 percent from df = 10 on.
double chi_square_critical(int df) {
  const double v = 2.0 / (9.0 * df);
  const double root = 1.0 - v + kCriticalZ * std::sqrt(v);
  return df * root * root * root;
}

// Pearson's statistic of observed against expected counts and its degrees of freedom.
struct ChiSquare {
  double statistic = 0.0;
  int df = 0;
};

ChiSquare chi_square(const std::vector<double>& observed, const std::vector<double>& expected) {
  ChiSquare result;
  for (std::size_t b = 0; b < observed.size(); ++b) {
    const double d = observed[b] - expected[b];
    result.statistic += d * d / expected[b];
  }
  result.df = static_cast<int>(observed.size()) - 1;
  return result;
}

// The binomial probabilities over lo..lo + size - 1, a window of 12 standard deviations
// and 40 more on each side of the mode, from the ratio of neighbours
// f(k + 1)/f(k) = (n - k)·p/((k + 1)·q) walked out from the mode and normalised over the
// window, in long double: nothing of the sampler's setup or its log-factorials.
struct Pmf {
  std::int64_t lo = 0;
  std::vector<double> f;
};

Pmf binomial_pmf(std::int64_t n, double p) {
  const long double q = 1.0L - p;
  const long double ratio = p / q;
  const auto nl = static_cast<long double>(n);
  const auto mode =
      std::min(n, static_cast<std::int64_t>(std::floor((nl + 1.0L) * static_cast<long double>(p))));
  const auto half =
      static_cast<std::int64_t>(12.0 * std::sqrt(static_cast<double>(n) * p * (1.0 - p))) + 40;
  Pmf pmf;
  pmf.lo = std::max<std::int64_t>(0, mode - half);
  const std::int64_t hi = std::min(n, mode + half);
  std::vector<long double> w(static_cast<std::size_t>(hi - pmf.lo + 1));
  const auto at = [&](std::int64_t k) -> long double& {
    return w[static_cast<std::size_t>(k - pmf.lo)];
  };
  at(mode) = 1.0L;
  for (std::int64_t k = mode; k < hi; ++k) {
    at(k + 1) = at(k) * static_cast<long double>(n - k) / static_cast<long double>(k + 1) * ratio;
  }
  for (std::int64_t k = mode; k > pmf.lo; --k) {
    at(k - 1) = at(k) * static_cast<long double>(k) / static_cast<long double>(n - k + 1) / ratio;
  }
  long double sum = 0.0L;
  for (long double v : w) sum += v;
  pmf.f.reserve(w.size());
  for (long double v : w) pmf.f.push_back(static_cast<double>(v / sum));
  return pmf;
}

// The draws binned into runs of neighbouring counts, each run expected at least kMinRun
// times (and at least 1/200 of the draws, to keep the bins few for a wide distribution);
// the outermost runs take every draw beyond them.
ChiSquare binomial_chi_square(std::mt19937_64& rng, std::int64_t n, double p, int draws) {
  constexpr double kMinRun = 20.0;
  const Pmf pmf = binomial_pmf(n, p);
  const double least = std::max(kMinRun, draws / 200.0);
  // The bin of each count of the window, and the expected count of each bin.
  std::vector<int> bin_of(pmf.f.size());
  std::vector<double> expected(1, 0.0);
  for (std::size_t i = 0; i < pmf.f.size(); ++i) {
    if (expected.back() >= least) expected.push_back(0.0);
    expected.back() += pmf.f[i] * draws;
    bin_of[i] = static_cast<int>(expected.size()) - 1;
  }
  if (expected.size() > 1 && expected.back() < least) {
    expected[expected.size() - 2] += expected.back();
    expected.pop_back();
    for (int& b : bin_of) b = std::min(b, static_cast<int>(expected.size()) - 1);
  }
  std::vector<double> observed(expected.size(), 0.0);
  const auto last = static_cast<std::int64_t>(pmf.f.size()) - 1;
  for (int d = 0; d < draws; ++d) {
    const std::int64_t x = binomial(rng, n, p);
    EXPECT_GE(x, 0);
    EXPECT_LE(x, n);
    const std::int64_t i = std::clamp<std::int64_t>(x - pmf.lo, 0, last);
    observed[static_cast<std::size_t>(bin_of[static_cast<std::size_t>(i)])] += 1.0;
  }
  return chi_square(observed, expected);
}

// Hormann's BTRD takes n·p from 10 up (the border twice), inversion below it; p > 1/2 is
// drawn as n less a draw at 1 - p; 5e9 is beyond 2^32, as the controls of a large row are.
TEST(Binomial, DrawsFollowTheExactProbabilities) {
  struct Case {
    const char* branch;
    std::int64_t n;
    double p;
  };
  const Case cases[] = {
      {"inversion, one trial", 1, 0.5},
      {"inversion", 20, 0.3},
      {"inversion just below the border", 1999, 0.005},
      {"inversion, p near 0", 1000000, 5e-6},
      {"inversion, n beyond 2^32 and p near 0", 5000000000, 1e-9},
      {"inversion of 1 - p", 50, 0.9},
      {"inversion, p near 1", 1000000, 1.0 - 3e-6},
      {"BTRD at the border, p = 1/2", 20, 0.5},
      {"BTRD at the border, p small", 1000, 0.01},
      {"BTRD, a narrow distribution", 100, 0.3},
      {"BTRD, mostly the squeeze and final test", 10000, 0.4},
      {"BTRD of 1 - p", 500, 0.7},
      {"BTRD, p near 0", 100000000, 2e-7},
      {"BTRD, p near 1", 100000000, 1.0 - 2e-7},
      {"BTRD, n beyond 2^32", 5000000000, 0.3},
      {"BTRD of 1 - p, n beyond 2^32", 5000000000, 0.75},
  };
  constexpr int kDraws = 400000;
  std::mt19937_64 rng(20240611);
  for (const Case& t : cases) {
    const ChiSquare x2 = binomial_chi_square(rng, t.n, t.p, kDraws);
    EXPECT_LT(x2.statistic, chi_square_critical(x2.df))
        << t.branch << ": n = " << t.n << ", p = " << t.p << ", df = " << x2.df;
  }
}

// (X - np)/sqrt(npq) over many draws: its mean within four standard errors of 0 and its
// variance within four of 1, the variance's being sqrt(2/N) for near-normal draws.
TEST(Binomial, CountsBeyond2To31HaveTheBinomialMeanAndVariance) {
  struct Case {
    std::int64_t n;
    double p;
  };
  const Case cases[] = {{5000000000, 0.5},
                        {5000000000, 0.01},
                        {std::int64_t{1} << 40, 0.25},
                        {kMaxBinomialTrials, 0.6}};
  constexpr int kDraws = 200000;
  std::mt19937_64 rng(31);
  for (const Case& t : cases) {
    const double n = static_cast<double>(t.n);
    const double mean = n * t.p;
    const double sd = std::sqrt(n * t.p * (1.0 - t.p));
    double sum = 0.0;
    double squares = 0.0;
    for (int d = 0; d < kDraws; ++d) {
      const double z = (static_cast<double>(binomial(rng, t.n, t.p)) - mean) / sd;
      sum += z;
      squares += z * z;
    }
    const double z_mean = sum / kDraws;
    const double z_variance = squares / kDraws - z_mean * z_mean;
    EXPECT_NEAR(z_mean, 0.0, 4.0 / std::sqrt(kDraws)) << "n = " << t.n << ", p = " << t.p;
    EXPECT_NEAR(z_variance, 1.0, 4.0 * std::sqrt(2.0 / kDraws)) << "n = " << t.n << ", p = " << t.p;
  }
}

TEST(Binomial, DegenerateCasesNeedNoDraw) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::int64_t n;
    double p;
    std::int64_t expected;
  };
  const Case cases[] = {{0, 0.5, 0},  {-3, 0.5, 0},  {10, 0.0, 0},  {10, -0.5, 0},
                        {10, nan, 0}, {10, 1.0, 10}, {10, 1.5, 10}, {5000000000, 1.0, 5000000000}};
  std::mt19937_64 rng(5);
  const std::mt19937_64 before = rng;
  for (const Case& t : cases) {
    EXPECT_EQ(binomial(rng, t.n, t.p), t.expected) << "n = " << t.n << ", p = " << t.p;
  }
  EXPECT_EQ(rng, before);
}

TEST(Uniform, NeverReachesZeroOrOneAndMirrorsAboutOneHalf) {
  EXPECT_EQ(uniform_from_bits(0), 0x1p-53);
  EXPECT_EQ(uniform_from_bits(~std::uint64_t{0}), 1.0 - 0x1p-53);
  // The low 12 bits are left out; the top 52 fix the value.
  EXPECT_EQ(uniform_from_bits(0xfff), 0x1p-53);
  for (std::uint64_t bits : {std::uint64_t{0}, std::uint64_t{0x123456789abcdef0},
                             std::uint64_t{1} << 63, ~std::uint64_t{0} >> 1}) {
    EXPECT_EQ(uniform_from_bits(bits) + uniform_from_bits(~bits), 1.0) << bits;
  }
}

TEST(Uniform, DrawsFillEqualBinsEvenly) {
  constexpr int kBins = 1000;
  constexpr int kDraws = 1000000;
  std::vector<double> observed(kBins, 0.0);
  std::mt19937_64 rng(17);
  for (int d = 0; d < kDraws; ++d) {
    const double u = uniform(rng);
    ASSERT_GT(u, 0.0);
    ASSERT_LT(u, 1.0);
    observed[static_cast<std::size_t>(u * kBins)] += 1.0;
  }
  const ChiSquare x2 = chi_square(observed, std::vector<double>(kBins, kDraws / kBins));
  EXPECT_LT(x2.statistic, chi_square_critical(x2.df));
}

// Bins of width 0.1 over (-2.5, 2.5), wider ones out to ±4 and the two tails beyond, their
// probabilities from erfc.
TEST(StandardNormal, DrawsFollowTheNormalDistribution) {
  std::vector<double> edges = {-4.0, -3.5, -3.0};
  for (int i = -25; i <= 25; ++i) edges.push_back(i / 10.0);
  for (double e : {3.0, 3.5, 4.0}) edges.push_back(e);
  const auto cdf = [](double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); };
  constexpr int kDraws = 2000000;
  std::vector<double> expected;
  double below = 0.0;
  for (double e : edges) {
    expected.push_back((cdf(e) - below) * kDraws);
    below = cdf(e);
  }
  expected.push_back((1.0 - below) * kDraws);

  std::vector<double> observed(expected.size(), 0.0);
  std::mt19937_64 rng(23);
  for (int d = 0; d < kDraws; ++d) {
    const double z = standard_normal(rng);
    ASSERT_TRUE(std::isfinite(z));
    const auto bin = std::upper_bound(edges.begin(), edges.end(), z) - edges.begin();
    observed[static_cast<std::size_t>(bin)] += 1.0;
  }
  const ChiSquare x2 = chi_square(observed, expected);
  EXPECT_LT(x2.statistic, chi_square_critical(x2.df));
}

// The ratio-of-uniforms region is 0 < u <= exp(-(v/u)²/4), that is v² <= -4·u²·log u, and
// reaches |v| = sqrt(2/e) at u = exp(-1/2). Over a fine grid of the rectangle, every point
// that Leva's inner bound accepts lies in the region and every point his outer bound
// rejects lies outside, so the bounds change no draw.
TEST(StandardNormal, LevasBoundsHoldOverTheWholeRectangle) {
  using L = LevaBounds;
  EXPECT_GE(L::kScale / 2.0, std::sqrt(2.0 / std::exp(1.0)));
  constexpr int kSteps = 2000;
  int inner = 0;
  int outer = 0;
  for (int i = 1; i <= kSteps; ++i) {
    const double u = static_cast<double>(i) / kSteps;
    for (int j = -kSteps; j <= kSteps; ++j) {
      const double v = L::kScale / 2.0 * j / kSteps;
      const double q = L::quadratic(u, v);
      const bool inside = v * v <= -4.0 * u * u * std::log(u);
      if (q < L::kInner) {
        ++inner;
        EXPECT_TRUE(inside) << "u = " << u << ", v = " << v;
      } else if (q > L::kOuter) {
        ++outer;
        EXPECT_FALSE(inside) << "u = " << u << ", v = " << v;
      }
    }
  }
  // Most of the rectangle is decided by the bounds alone.
  EXPECT_GT(inner + outer, 0.97 * kSteps * (2 * kSteps + 1));
}

// All 15 ways of spreading 4 subjects over 3 cells, against the multinomial probabilities
// 4!/(a!·b!·c!)·p^a·q^b·r^c, the weights not summing to 1.
TEST(Multinomial, SmallDrawsFollowTheJointProbabilities) {
  const double weights[] = {1.0, 2.0, 5.0};
  constexpr int kN = 4;
  constexpr int kDraws = 200000;
  std::vector<double> expected;
  for (int a = 0; a <= kN; ++a) {
    for (int b = 0; a + b <= kN; ++b) {
      const int c = kN - a - b;
      const double ways = std::tgamma(kN + 1.0) /
                          (std::tgamma(a + 1.0) * std::tgamma(b + 1.0) * std::tgamma(c + 1.0));
      expected.push_back(ways * std::pow(1.0 / 8.0, a) * std::pow(2.0 / 8.0, b) *
                         std::pow(5.0 / 8.0, c) * kDraws);
    }
  }
  std::vector<double> observed(expected.size(), 0.0);
  std::mt19937_64 rng(29);
  for (int d = 0; d < kDraws; ++d) {
    double out[3];
    multinomial(weights, 3, kN, rng, out);
    const int a = static_cast<int>(out[0]);
    const int b = static_cast<int>(out[1]);
    ASSERT_EQ(out[0] + out[1] + out[2], kN);
    // The index of (a, b) in the order of the loops above.
    const int index = a * (kN + 1) - a * (a - 1) / 2 + b;
    observed[static_cast<std::size_t>(index)] += 1.0;
  }
  const ChiSquare x2 = chi_square(observed, expected);
  EXPECT_LT(x2.statistic, chi_square_critical(x2.df));
}

// 5e9 subjects over cells with a weightless one among them: the counts sum to n exactly,
// the weightless cell stays empty, and each other count has the binomial mean and variance
// of its cell's share.
TEST(Multinomial, CountsBeyond2To31SumExactlyAndMatchEachCellsShare) {
  constexpr std::int64_t kN = 5000000000;
  const double weights[] = {0.1, 0.0, 0.35, 0.05, 0.5};
  constexpr int kCells = 5;
  constexpr int kDraws = 20000;
  double sum[kCells] = {};
  double squares[kCells] = {};
  std::mt19937_64 rng(37);
  for (int d = 0; d < kDraws; ++d) {
    double out[kCells];
    multinomial(weights, kCells, kN, rng, out);
    double total = 0.0;
    for (int m = 0; m < kCells; ++m) {
      total += out[m];
      const double mean = weights[m] * static_cast<double>(kN);
      const double sd = std::sqrt(mean * (1.0 - weights[m]));
      const double z = sd > 0.0 ? (out[m] - mean) / sd : out[m];
      sum[m] += z;
      squares[m] += z * z;
    }
    ASSERT_EQ(total, static_cast<double>(kN));
    ASSERT_EQ(out[1], 0.0);
  }
  for (int m = 0; m < kCells; ++m) {
    if (weights[m] == 0.0) continue;
    const double z_mean = sum[m] / kDraws;
    EXPECT_NEAR(z_mean, 0.0, 4.0 / std::sqrt(kDraws)) << "cell " << m;
    EXPECT_NEAR(squares[m] / kDraws - z_mean * z_mean, 1.0, 4.0 * std::sqrt(2.0 / kDraws))
        << "cell " << m;
  }
}

// The first draws of a fixed seed, pinned so that any change to a sampler, or to the
// order in which it takes the generator's output, shows here. Read from this build.
TEST(Samplers, AFixedSeedGivesTheseDraws) {
  std::mt19937_64 rng(20240611);
  EXPECT_EQ(uniform(rng), 0x1.b92bcf7b556b5p-1);
  EXPECT_EQ(uniform(rng), 0x1.b39feef4b479fp-1);
  EXPECT_EQ(binomial(rng, 20, 0.3), 8);                   // inversion
  EXPECT_EQ(binomial(rng, 1000, 0.4), 382);               // BTRD
  EXPECT_EQ(binomial(rng, 5000000000, 0.7), 3499975214);  // BTRD of 1 - p
  EXPECT_EQ(binomial(rng, 5000000000, 1e-9), 7);          // inversion at a large n
  EXPECT_EQ(standard_normal(rng), -0x1.238e651f42201p+0);
  EXPECT_EQ(standard_normal(rng), 0x1.d383629c16601p-2);
  const double weights[] = {0.2, 0.3, 0.5};
  double out[3];
  multinomial(weights, 3, 1000000, rng, out);
  EXPECT_EQ(out[0], 199367.0);
  EXPECT_EQ(out[1], 300268.0);
  EXPECT_EQ(out[2], 500365.0);
}

// Against tools/stirling_correction_reference.py: the table to the double nearest the
// true value, the series beyond it within its truncation error, the first term left out,
// 691/(360360·(k + 1)^11), and a few units in the last place of its rounding.
TEST(StirlingCorrection, MatchesTheHighPrecisionReference) {
  // clang-format off
  static constexpr double kTable[10] = {
      8.1061466795327258220e-2,
      4.1340695955409294094e-2,
      2.7677925684998339149e-2,
      2.0790672103765093112e-2,
      1.6644691189821192163e-2,
      1.3876128823070747999e-2,
      1.1896709945891770095e-2,
      1.0411265261972096497e-2,
      9.2554621827127329177e-3,
      8.3305634333628712565e-3,
  };
  struct Point {
    std::int64_t k;
    double fc;
  };
  static constexpr Point kSeries[] = {
      {10, 7.5736754879518407950e-3},
      {11, 6.9428401072095298657e-3},
      {12, 6.4089941880042070684e-3},
      {15, 5.2076559196096404407e-3},
      {20, 3.9679542186408596173e-3},
      {30, 2.6880788285311428678e-3},
      {50, 1.6339659899078576955e-3},
      {100, 8.2507981224258843774e-4},
      {1000, 8.3250080480622956402e-5},
      {1000000, 8.3333250000080555481e-8},
      {2147483653, 3.8805107167224721205e-11},
      {1000000000000, 8.3333333333250000000e-14},
      {9007199254740992, 9.2518585385429701430e-18},
  };
  // clang-format on
  constexpr double kRounding = 4.0 * std::numeric_limits<double>::epsilon();
  for (int k = 0; k < 10; ++k) EXPECT_EQ(stirling_correction(k), kTable[k]) << "k = " << k;
  for (const Point& t : kSeries) {
    const double x = static_cast<double>(t.k) + 1.0;
    const double truncation = 691.0 / 360360.0 / std::pow(x, 11.0);
    EXPECT_NEAR(stirling_correction(t.k), t.fc, truncation + kRounding * t.fc) << "k = " << t.k;
  }
}

}  // namespace
}  // namespace gxeplan
