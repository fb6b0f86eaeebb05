// The power of a two-step scan for the causal SNP (see the header).

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "solve/scan_power.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/bivariate_normal.h"
#include "engine/portable_math.h"
#include "sim/boost_math.h"
#include "solve/binomial_quadrature.h"
#include "solve/critical_value.h"

namespace gxeplan {
namespace {

// φ beyond 9 standard deviations holds 1.1e-19: no probability the scan prints sees it.
constexpr double kReach = 9.0;
// Panels of the integral over the test's statistic: at most this wide, in its standard
// deviations; below kShortPanel a 7-node rule, else 10 nodes. Gauss-Legendre's error on a
// panel of width w is about w^(2n+1)·(n!)^4/((2n+1)·((2n)!)^3) times the integrand's
// (2n)-th derivative, some 1e10 for φ: 1e-14 at w = 2 and n = 10.
constexpr double kPanelWidth = 2.0;
constexpr double kShortPanel = 0.5;
// Chebyshev's nodes for P(pass | t): 8, and 4 more per standard deviation the screening
// statistics' conditional mean travels over the range, at most 96.
constexpr int kLeastChebyshev = 8;
constexpr double kChebyshevPerTravel = 4.0;
constexpr int kMostChebyshev = 96;
// Chebyshev's nodes for φ·f over the span of the levels' critical values: 8, and 6 more per
// standard deviation of the span (a scan's span is under one; a dozen levels of a few SNPs
// passing reach two), at most 64.
constexpr int kLeastSpanNodes = 8;
constexpr double kSpanNodesPerDeviation = 6.0;
constexpr int kMostSpanNodes = 64;

constexpr double kSqrtTwoPi = 2.5066282746310002;  // sqrt(2·pi)

double density(double z) { return std::exp(-0.5 * z * z) / kSqrtTwoPi; }

// The nodes and weights of an n-node Gauss-Legendre rule on [a, b], from Boost.Math's
// half rules on [-1, 1].
template <unsigned N>
void add_panel(double a, double b, std::vector<double>& nodes, std::vector<double>& weights) {
  using Rule = boost::math::quadrature::gauss<double, N>;
  const double half = 0.5 * (b - a);
  const double centre = 0.5 * (a + b);
  const auto& x = Rule::abscissa();
  const auto& w = Rule::weights();
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i] == 0.0) {
      nodes.push_back(centre);
      weights.push_back(half * w[i]);
      continue;
    }
    nodes.push_back(centre - half * x[i]);
    weights.push_back(half * w[i]);
    nodes.push_back(centre + half * x[i]);
    weights.push_back(half * w[i]);
  }
}

void add_panels(double a, double b, std::vector<double>& nodes, std::vector<double>& weights) {
  if (!(b > a)) return;
  const int count = std::max(1, static_cast<int>(std::ceil((b - a) / kPanelWidth)));
  const double width = (b - a) / count;
  for (int i = 0; i < count; ++i) {
    const double lo = a + width * i;
    const double hi = i + 1 == count ? b : a + width * (i + 1);
    if (width < kShortPanel) {
      add_panel<7>(lo, hi, nodes, weights);
    } else {
      add_panel<10>(lo, hi, nodes, weights);
    }
  }
}

// f on [a, b] by Chebyshev's interpolant of n nodes, its coefficients by the polynomials'
// recurrence at the nodes rather than n² cosines; and its antiderivative from a.
class Chebyshev {
 public:
  template <typename F>
  Chebyshev(double a, double b, int n, F f) : a_(a), b_(b), c_(static_cast<std::size_t>(n), 0.0) {
    for (int j = 0; j < n; ++j) {
      // cos(pi·(j + 1/2)/n) as the sine of its complement, within (-pi/2, pi/2).
      const double x = sin_portable(std::numbers::pi * (n - 2 * j - 1) / (2.0 * n));
      const double value = f(0.5 * (a + b) + 0.5 * (b - a) * x);
      double previous = 1.0;
      double current = x;
      c_[0] += value;
      for (int k = 1; k < n; ++k) {
        c_[static_cast<std::size_t>(k)] += value * current;
        const double next = 2.0 * x * current - previous;
        previous = current;
        current = next;
      }
    }
    for (double& c : c_) c *= 2.0 / n;
    c_[0] *= 0.5;
  }

  // Clenshaw's recurrence.
  double operator()(double t) const { return sum(c_, (2.0 * t - a_ - b_) / (b_ - a_)); }

  // ∫_a^t of the interpolant: the coefficients of T_k's integrals, T_(k+1)/(2(k + 1)) -
  // T_(k-1)/(2(k - 1)), less the value at a.
  double integral(double t) const {
    if (integral_.empty()) {
      const std::size_t n = c_.size();
      integral_.assign(n + 1, 0.0);
      const auto at = [&](std::size_t k) { return k < n ? c_[k] : 0.0; };
      // With c_0 halved, the integral's first coefficient is c_0 - c_2/2.
      integral_[1] = at(0) - 0.5 * at(2);
      for (std::size_t k = 2; k <= n; ++k) {
        integral_[k] = (at(k - 1) - at(k + 1)) / (2.0 * static_cast<double>(k));
      }
      for (double& c : integral_) c *= 0.5 * (b_ - a_);
      origin_ = sum(integral_, -1.0);
    }
    return sum(integral_, (2.0 * t - a_ - b_) / (b_ - a_)) - origin_;
  }

 private:
  static double sum(const std::vector<double>& c, double x) {
    double b1 = 0.0;
    double b2 = 0.0;
    for (std::size_t k = c.size(); k-- > 1;) {
      const double b0 = 2.0 * x * b1 - b2 + c[k];
      b2 = b1;
      b1 = b0;
    }
    return x * b1 - b2 + c[0];
  }

  double a_;
  double b_;
  std::vector<double> c_;
  mutable std::vector<double> integral_;
  mutable double origin_ = 0.0;
};

// Σ w_i ∫_{s_i}^∞ φ(s)·f(s) ds, the s_i in any order, f bounded: over the span of the s_i
// by Chebyshev's interpolant of φ·f and its antiderivative (the levels' critical values
// lie close together: a scan's number passing varies by its square root), beyond it by
// Gauss-Legendre panels to kReach.
template <typename F>
double weighted_tail(const std::vector<double>& points, const std::vector<double>& w, F f) {
  const std::size_t n = points.size();
  std::vector<double> from(n);
  for (std::size_t i = 0; i < n; ++i) from[i] = std::clamp(points[i], -kReach, kReach);
  const double lo = *std::min_element(from.begin(), from.end());
  const double hi = *std::max_element(from.begin(), from.end());
  std::vector<double> nodes;
  std::vector<double> weights;
  add_panels(hi, kReach, nodes, weights);
  double beyond = 0.0;
  for (std::size_t j = 0; j < nodes.size(); ++j)
    beyond += weights[j] * density(nodes[j]) * f(nodes[j]);
  if (!(hi > lo)) {
    double total = 0.0;
    for (std::size_t i = 0; i < n; ++i) total += w[i];
    return total * beyond;
  }
  const int points_in_span =
      std::clamp(kLeastSpanNodes + static_cast<int>(std::ceil(kSpanNodesPerDeviation * (hi - lo))),
                 kLeastSpanNodes, kMostSpanNodes);
  const Chebyshev span(lo, hi, points_in_span, [&](double s) { return density(s) * f(s); });
  const double whole = span.integral(hi);
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) sum += w[i] * (beyond + whole - span.integral(from[i]));
  return sum;
}

// The statistics of one screening given the test's statistic Y at y = mean + sd·s: their
// means mean + slope·s and their conditional covariance.
struct Conditional {
  int count = 0;
  double mean[2] = {};
  double slope[2] = {};
  double cov[2][2] = {};
};

Conditional given(const ScanGaussian& g, int y, std::initializer_list<int> places) {
  Conditional c;
  const double sd = std::sqrt(g.cov[y][y]);
  int a = 0;
  for (int p : places) {
    c.mean[a] = g.mean[p];
    c.slope[a] = g.cov[p][y] / sd;
    int b = 0;
    for (int q : places) {
      c.cov[a][b] = g.cov[p][q] - g.cov[p][y] * g.cov[q][y] / g.cov[y][y];
      ++b;
    }
    ++a;
  }
  c.count = a;
  return c;
}

// P(|X| > u) for X normal.
double beyond(double u, double mean, double variance) {
  const double sd = std::sqrt(variance);
  return normal_upper((u - mean) / sd) + normal_lower((-u - mean) / sd);
}

// P(|X1| <= u, |X2| <= u) for (X1, X2) normal.
double both_within(double u, const double* mean, const double (&cov)[2][2]) {
  const double s1 = std::sqrt(cov[0][0]);
  const double s2 = std::sqrt(cov[1][1]);
  const double r = cov[0][1] / (s1 * s2);
  return bivariate_rectangle((-u - mean[0]) / s1, (u - mean[0]) / s1, (-u - mean[1]) / s2,
                             (u - mean[1]) / s2, r);
}

// P(X1² + X2² <= c) for (X1, X2) normal (see the header).
double within_disk(double c, const double* mean, const double (&cov)[2][2]) {
  const double a = cov[0][0];
  const double b = cov[0][1];
  const double d = cov[1][1];
  const double centre = 0.5 * (a + d);
  const double half = 0.5 * (a - d);
  const double radius = std::sqrt(half * half + b * b);
  const double l1 = centre + radius;
  const double l2 = std::max(centre - radius, a * d - b * b > 0.0 ? (a * d - b * b) / l1 : 0.0);
  if (!(l2 > 0.0)) return std::nan("");
  // The first eigenvector, (b, l1 - a) or its equal (l1 - d, b), the longer of the two
  // normalised; an axis when the matrix is diagonal.
  double co = 1.0;
  double si = 0.0;
  if (b != 0.0) {
    const double u = half >= 0.0 ? radius + half : b;
    const double v = half >= 0.0 ? b : radius - half;
    const double norm = std::sqrt(u * u + v * v);
    co = u / norm;
    si = v / norm;
  } else if (d > a) {
    co = 0.0;
    si = 1.0;
  }
  const double b1 = co * mean[0] + si * mean[1];
  const double b2 = -si * mean[0] + co * mean[1];
  const double rc = std::sqrt(c);
  const double r1 = std::sqrt(l1);
  const double r2 = std::sqrt(l2);
  // x = √l1·u1 + b1 over the disk's span where φ(u1) leaves more than 1e-19.
  const double lo = std::max(-rc, b1 - kReach * r1);
  const double hi = std::min(rc, b1 + kReach * r1);
  if (!(hi > lo)) return 0.0;
  const double t_lo = asin_portable(std::clamp(lo / rc, -1.0, 1.0));
  const double t_hi = asin_portable(std::clamp(hi / rc, -1.0, 1.0));
  // Panels of about 2 standard deviations of u1 along x.
  const int panels = std::max(1, static_cast<int>(std::ceil((hi - lo) / (kPanelWidth * r1))));
  const double width = (t_hi - t_lo) / panels;
  std::vector<double> nodes;
  std::vector<double> weights;
  for (int i = 0; i < panels; ++i) {
    add_panel<10>(t_lo + width * i, i + 1 == panels ? t_hi : t_lo + width * (i + 1), nodes,
                  weights);
  }
  double sum = 0.0;
  for (std::size_t j = 0; j < nodes.size(); ++j) {
    const double x = rc * sin_portable(nodes[j]);
    const double chord = rc * sin_portable(std::numbers::pi / 2.0 - std::fabs(nodes[j]));
    const double inside = normal_lower((chord - b2) / r2) - normal_lower((-chord - b2) / r2);
    sum += weights[j] * density((x - b1) / r1) * inside * chord / r1;
  }
  return std::clamp(sum, 0.0, 1.0);
}

// The vector with the correlation statistic replaced by (zc - ρ·zm)/sqrt(1 - ρ²), so that
// the chisq screening's quadratic form is the sum of the two squares (see the header); as
// it is where ρ = 0, and with not a number where |ρ| is not below 1.
ScanGaussian whitened(const ScanGaussian& g) {
  const double r = g.null_correlation;
  if (r == 0.0) return g;
  ScanGaussian w = g;
  const int m = kMarginalPlace;
  const int c = kCorrelationPlace;
  if (!(std::fabs(r) < 1.0)) {
    w.cov[c][c] = std::nan("");
    return w;
  }
  const double s = std::sqrt(1.0 - r * r);
  w.mean[c] = (g.mean[c] - r * g.mean[m]) / s;
  for (int a = 0; a < kScanPlaces; ++a) {
    if (a == c) continue;
    w.cov[a][c] = (g.cov[a][c] - r * g.cov[a][m]) / s;
    w.cov[c][a] = w.cov[a][c];
  }
  w.cov[c][c] = (g.cov[c][c] - 2.0 * r * g.cov[c][m] + r * r * g.cov[m][m]) / (1.0 - r * r);
  return w;
}

// The screening's threshold: |Z| beyond u (marginal, correlation, cocktail), or the sum of
// squares beyond c (chisq).
double threshold(Screen screen, double alpha_screen) {
  double u = 0.0;
  switch (screen) {
    case Screen::none:
      return 0.0;
    case Screen::marginal:
    case Screen::correlation:
      return critical_value(alpha_screen, u) ? u : std::nan("");
    case Screen::chisq:
      return -2.0 * std::log(alpha_screen);
    case Screen::cocktail:
      // 1 - sqrt(1 - alpha1) without cancellation.
      return critical_value(alpha_screen / (1.0 + std::sqrt(1.0 - alpha_screen)), u) ? u
                                                                                     : std::nan("");
  }
  return std::nan("");
}

// What passes: the event of the screening statistics given Y.
enum class Event {
  always,
  beyond,         // |X1| > u
  either_beyond,  // |X1| > u or |X2| > u
  within_beyond,  // |X1| <= u and |X2| > u
  outside_disk,   // X1² + X2² > c
};

// P(event | Y at standardised s).
double event_given(Event event, double u, const Conditional& c, double s) {
  double mean[2] = {};
  for (int a = 0; a < c.count; ++a) mean[a] = c.mean[a] + c.slope[a] * s;
  switch (event) {
    case Event::always:
      return 1.0;
    case Event::beyond:
      return beyond(u, mean[0], c.cov[0][0]);
    case Event::either_beyond:
      return 1.0 - both_within(u, mean, c.cov);
    case Event::within_beyond:
      return (1.0 - beyond(u, mean[0], c.cov[0][0])) - both_within(u, mean, c.cov);
    case Event::outside_disk:
      return 1.0 - within_disk(u, mean, c.cov);
  }
  return 0.0;
}

// P(pass | Y at sign·s) interpolated over [-kReach, kReach]: the same for every level and
// number of SNPs, so that a grid over them forms it once. The last few are kept, each by
// everything it is formed from, compared bit for bit.
struct InterpolantKey {
  Event event = Event::always;
  double u = 0.0;
  Conditional c;
  double sign = 1.0;
  int points = 0;
};

// Bit for bit: the values an interpolant is formed from, not merely equal ones.
bool same_bits(const double* a, const double* b, std::size_t n) {
  return std::memcmp(a, b, n * sizeof(double)) == 0;
}

bool same(const InterpolantKey& a, const InterpolantKey& b) {
  return a.event == b.event && a.points == b.points && a.c.count == b.c.count &&
         same_bits(&a.u, &b.u, 1) && same_bits(&a.sign, &b.sign, 1) &&
         same_bits(a.c.mean, b.c.mean, 2) && same_bits(a.c.slope, b.c.slope, 2) &&
         same_bits(&a.c.cov[0][0], &b.c.cov[0][0], 4);
}

constexpr std::size_t kKeptInterpolants = 8;

const Chebyshev& interpolant(const InterpolantKey& key) {
  struct Kept {
    InterpolantKey key;
    std::optional<Chebyshev> f;
  };
  thread_local std::array<Kept, kKeptInterpolants> kept;
  thread_local std::size_t next = 0;
  for (const Kept& k : kept) {
    if (k.f && same(k.key, key)) return *k.f;
  }
  Kept& slot = kept[next];
  next = (next + 1) % kKeptInterpolants;
  slot.key = key;
  slot.f.emplace(-kReach, kReach, key.points,
                 [&](double s) { return event_given(key.event, key.u, key.c, key.sign * s); });
  return *slot.f;
}

// Σ w_i P(event, Y beyond the i-th critical value in the tail).
double branch_power(Event event, double u, const ScanGaussian& g, int y,
                    std::initializer_list<int> places, Tail tail, const StepTwoLevels& levels) {
  const double sd = std::sqrt(g.cov[y][y]);
  if (!(sd > 0.0)) return std::nan("");
  const Conditional c = given(g, y, places);
  for (int a = 0; a < c.count; ++a) {
    if (!(c.cov[a][a] > 0.0)) return std::nan("");
  }
  const std::size_t n = levels.critical.size();
  std::vector<double> upper(n);
  std::vector<double> lower(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double critical = g.scale[y] * levels.critical[i];
    upper[i] = (critical - g.mean[y]) / sd;
    // The lower tail below -critical, reflected: s -> -s.
    lower[i] = (critical + g.mean[y]) / sd;
  }
  double power = 0.0;
  if (event == Event::always) {
    for (std::size_t i = 0; i < n; ++i) {
      if (tail != Tail::lower) power += levels.weights[i] * normal_upper(upper[i]);
      if (tail != Tail::upper) power += levels.weights[i] * normal_upper(lower[i]);
    }
    return power;
  }
  // The conditional mean's travel over [-kReach, kReach] in its standard deviations.
  double travel = 0.0;
  for (int a = 0; a < c.count; ++a) {
    travel = std::max(travel, 2.0 * kReach * std::fabs(c.slope[a]) / std::sqrt(c.cov[a][a]));
  }
  const int points =
      std::clamp(kLeastChebyshev + static_cast<int>(std::ceil(kChebyshevPerTravel * travel)),
                 kLeastChebyshev, kMostChebyshev);
  for (const bool up : {true, false}) {
    if (up ? tail == Tail::lower : tail == Tail::upper) continue;
    const std::vector<double>& from = up ? upper : lower;
    const double least = *std::min_element(from.begin(), from.end());
    if (least >= kReach) continue;
    const Chebyshev& f = interpolant({event, u, c, up ? 1.0 : -1.0, points});
    power += weighted_tail(from, levels.weights, f);
  }
  return power;
}

}  // namespace

namespace {

bool form_levels(double alpha, double snps, Screen screen, double alpha_screen,
                 StepTwoLevels& levels) {
  levels.weights.clear();
  levels.critical.clear();
  double z = 0.0;
  if (screen == Screen::none) {
    if (!critical_value(alpha / snps, z)) return false;
    levels.weights.push_back(1.0);
    levels.critical.push_back(z);
    return true;
  }
  const auto others = static_cast<std::int64_t>(snps) - 1;
  BinomialQuadrature rule;
  if (!binomial_quadrature(others, alpha_screen,
                           binomial_points(static_cast<double>(others) * alpha_screen), rule)) {
    return false;
  }
  for (std::size_t i = 0; i < rule.nodes.size(); ++i) {
    if (!critical_value(alpha / (1.0 + rule.nodes[i]), z)) return false;
    levels.weights.push_back(rule.weights[i]);
    levels.critical.push_back(z);
  }
  return true;
}

// The levels of the scans a thread has solved lately, by their level, SNPs and screening
// level: a grid over procedures meets each again for each procedure. Cleared when full.
constexpr std::size_t kKeptLevels = 4096;

struct LevelsKey {
  double alpha;
  double snps;
  double alpha_screen;  // 0 without screening
  bool operator==(const LevelsKey& o) const {
    return std::memcmp(this, &o, sizeof(LevelsKey)) == 0;
  }
};
static_assert(sizeof(LevelsKey) == 3 * sizeof(double), "no padding for memcmp");

struct LevelsHash {
  std::size_t operator()(const LevelsKey& k) const {
    std::uint64_t words[3];
    std::memcpy(words, &k, sizeof(words));
    std::uint64_t h = 0x9e3779b97f4a7c15ULL;
    for (std::uint64_t w : words) h = (h ^ w) * 0xbf58476d1ce4e5b9ULL;
    return static_cast<std::size_t>(h ^ (h >> 31));
  }
};

}  // namespace

std::shared_ptr<const StepTwoLevels> kept_step_two_levels(double alpha, double snps, Screen screen,
                                                          double alpha_screen) {
  // Shared rather than copied: a row's two vectors allocated and copied took a tenth of a
  // scan grid's time.
  thread_local std::unordered_map<LevelsKey, std::shared_ptr<const StepTwoLevels>, LevelsHash> kept;
  const LevelsKey key{alpha, snps, screen == Screen::none ? 0.0 : alpha_screen};
  if (const auto found = kept.find(key); found != kept.end()) return found->second;
  auto levels = std::make_shared<StepTwoLevels>();
  if (!form_levels(alpha, snps, screen, alpha_screen, *levels)) return nullptr;
  if (kept.size() >= kKeptLevels) kept.clear();
  kept.emplace(key, levels);
  return levels;
}

bool step_two_levels(double alpha, double snps, Screen screen, double alpha_screen,
                     StepTwoLevels& levels) {
  const std::shared_ptr<const StepTwoLevels> kept =
      kept_step_two_levels(alpha, snps, screen, alpha_screen);
  if (kept == nullptr) return false;
  levels = *kept;
  return true;
}

double scan_power(Screen screen, double alpha_screen, Tail tail, const ScanGaussian& g,
                  const StepTwoLevels& levels) {
  const double u = threshold(screen, alpha_screen);
  if (!std::isfinite(u)) return std::nan("");
  switch (screen) {
    case Screen::none:
      return branch_power(Event::always, u, g, kTestPlace, {}, tail, levels);
    case Screen::marginal:
      return branch_power(Event::beyond, u, g, kTestPlace, {kMarginalPlace}, tail, levels);
    case Screen::correlation:
      return branch_power(Event::beyond, u, g, kTestPlace, {kCorrelationPlace}, tail, levels);
    case Screen::chisq:
      return branch_power(Event::outside_disk, u, whitened(g), kTestPlace,
                          {kMarginalPlace, kCorrelationPlace}, tail, levels);
    case Screen::cocktail:
      if (!g.separate_case_control) {
        return branch_power(Event::either_beyond, u, g, kTestPlace,
                            {kMarginalPlace, kCorrelationPlace}, tail, levels);
      }
      return branch_power(Event::beyond, u, g, kTestPlace, {kMarginalPlace}, tail, levels) +
             branch_power(Event::within_beyond, u, g, kCaseControlPlace,
                          {kMarginalPlace, kCorrelationPlace}, tail, levels);
  }
  return std::nan("");
}

double screen_pass(Screen screen, double alpha_screen, const ScanGaussian& original) {
  const double u = threshold(screen, alpha_screen);
  const ScanGaussian g = screen == Screen::chisq ? whitened(original) : original;
  const auto mean2 = [&](int a, int b) { return std::array<double, 2>{g.mean[a], g.mean[b]}; };
  const double cov2[2][2] = {
      {g.cov[kMarginalPlace][kMarginalPlace], g.cov[kMarginalPlace][kCorrelationPlace]},
      {g.cov[kMarginalPlace][kCorrelationPlace], g.cov[kCorrelationPlace][kCorrelationPlace]}};
  switch (screen) {
    case Screen::none:
      return 1.0;
    case Screen::marginal:
      return beyond(u, g.mean[kMarginalPlace], g.cov[kMarginalPlace][kMarginalPlace]);
    case Screen::correlation:
      return beyond(u, g.mean[kCorrelationPlace], g.cov[kCorrelationPlace][kCorrelationPlace]);
    case Screen::chisq:
      return 1.0 - within_disk(u, mean2(kMarginalPlace, kCorrelationPlace).data(), cov2);
    case Screen::cocktail:
      return 1.0 - both_within(u, mean2(kMarginalPlace, kCorrelationPlace).data(), cov2);
  }
  return std::nan("");
}

}  // namespace gxeplan
