// Golub and Welsch's rule for the binomial distribution (see the header).

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "solve/binomial_quadrature.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>

namespace gxeplan {
namespace {

// More iterations than the implicit QL method takes for any eigenvalue of a matrix this
// small (two or three each, as Wilkinson's shift converges cubically).
constexpr int kMaxIterations = 30;

// The entries are at most about sqrt(n) and k/sd, far from overflow in their squares: the
// rotations take plain square roots rather than hypot's careful (and slower) ones.
// The eigenvalues of the symmetric tridiagonal matrix of diagonal d and off-diagonal e
// (e[k] joins k - 1 and k; e[0] unused), into d, and the first components of the
// normalised eigenvectors into z: tql2 with only the first row of the eigenvector matrix.
bool tridiagonal_eigen(std::vector<double>& d, std::vector<double>& e, std::vector<double>& z) {
  const std::size_t n = d.size();
  z.assign(n, 0.0);
  z[0] = 1.0;
  for (std::size_t i = 1; i < n; ++i) e[i - 1] = e[i];
  e[n - 1] = 0.0;
  for (std::size_t l = 0; l < n; ++l) {
    int iterations = 0;
    for (;;) {
      std::size_t m = l;
      for (; m + 1 < n; ++m) {
        const double dd = std::fabs(d[m]) + std::fabs(d[m + 1]);
        if (std::fabs(e[m]) <= std::numeric_limits<double>::epsilon() * dd) break;
      }
      if (m == l) break;
      if (++iterations > kMaxIterations) return false;
      // Wilkinson's shift from the leading 2 × 2 block.
      double g = (d[l + 1] - d[l]) / (2.0 * e[l]);
      double r = std::sqrt(g * g + 1.0);
      g = d[m] - d[l] + e[l] / (g + (g >= 0.0 ? r : -r));
      double s = 1.0;
      double c = 1.0;
      double p = 0.0;
      std::size_t i = m;
      bool deflated = false;
      while (i-- > l) {
        double f = s * e[i];
        const double b = c * e[i];
        r = std::sqrt(f * f + g * g);
        e[i + 1] = r;
        if (r == 0.0) {
          d[i + 1] -= p;
          e[m] = 0.0;
          deflated = true;
          break;
        }
        s = f / r;
        c = g / r;
        g = d[i + 1] - p;
        r = (d[i] - g) * s + 2.0 * c * b;
        p = s * r;
        d[i + 1] = g + p;
        g = c * r - b;
        f = z[i + 1];
        z[i + 1] = s * z[i] + c * f;
        z[i] = c * z[i] - s * f;
      }
      if (deflated) continue;
      d[l] -= p;
      e[l] = g;
      e[m] = 0.0;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(d[i]) || !std::isfinite(z[i])) return false;
  }
  return true;
}

// The regimes of binomial_points and their rules.
constexpr double kFewPassing = 1.0;
constexpr double kSomePassing = 40.0;
constexpr double kManyPassing = 150.0;

}  // namespace

int binomial_points(double mean) {
  if (mean <= kFewPassing) return 12;
  if (mean <= kSomePassing) return 24;
  if (mean <= kManyPassing) return 16;
  return 10;
}

bool binomial_quadrature(std::int64_t n, double p, int points, BinomialQuadrature& rule) {
  rule.nodes.clear();
  rule.weights.clear();
  const double trials = static_cast<double>(n);
  if (n <= 0 || !(p > 0.0) || p >= 1.0 || points <= 1) {
    double at = trials * p;  // one node: the mean
    if (n <= 0 || !(p > 0.0)) at = 0.0;
    if (n > 0 && p >= 1.0) at = trials;
    rule.nodes.push_back(at);
    rule.weights.push_back(1.0);
    return true;
  }
  const auto q = static_cast<std::size_t>(std::min<std::int64_t>(points, n + 1));
  const double mean = trials * p;
  const double sd = std::sqrt(trials * p * (1.0 - p));
  std::vector<double> d(q);
  std::vector<double> e(q, 0.0);
  for (std::size_t k = 0; k < q; ++k) {
    const double kk = static_cast<double>(k);
    d[k] = kk * (1.0 - 2.0 * p) / sd;
    if (k > 0) e[k] = std::sqrt(kk * (trials - kk + 1.0) / trials);
  }
  std::vector<double> z;
  if (!tridiagonal_eigen(d, e, z)) return false;
  std::vector<std::size_t> order(q);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return d[a] < d[b]; });
  for (std::size_t i : order) {
    // Inside [0, n], where every node of a distribution on it lies; rounding may step out.
    rule.nodes.push_back(std::clamp(mean + sd * d[i], 0.0, trials));
    rule.weights.push_back(z[i] * z[i]);
  }
  return true;
}

}  // namespace gxeplan
