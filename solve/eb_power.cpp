// The empirical-Bayes test's power, over the difference of its two estimates (see the
// header).

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "solve/eb_power.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gxeplan {
namespace {

// The rule's reach in D's standard deviations: φ leaves 1e-19 beyond.
constexpr double kReach = 9.0;
// The step as a share of the strip's half-width, and at most half a standard deviation.
constexpr double kStepShare = 0.2;
constexpr double kWidestStep = 0.5;

constexpr double kSqrtTwoPi = 2.5066282746310002;

// The joint normal vector at the total: means and covariances of the places.
struct Vector {
  double mean[kEbPlaces] = {};
  double cov[kEbPlaces][kEbPlaces] = {};
};

Vector vector_at(const ScanDesign& scan, double ntot, Approximation approximation) {
  Vector v;
  const double root = std::sqrt(ntot);
  for (int a = 0; a < kEbPlaces; ++a) {
    const bool variance = a == kEbVarianceCc || a == kEbVarianceCo;
    v.mean[a] = variance ? 0.0 : root * scan.eb_mean[a];
  }
  if (approximation == Approximation::fixed) {
    for (int a = 0; a < kEbPlaces; ++a) {
      for (int b = 0; b < kEbPlaces; ++b) v.cov[a][b] = scan.eb_cov[a][b];
    }
    return v;
  }
  // Local: the estimates with the analyst's variances and Mukherjee and Chatterjee's
  // covariance, the variances at their limits, the statistics of unit variance, each
  // correlation as the influences give it.
  double sd[kEbPlaces] = {};
  sd[kEbCaseControl] = std::sqrt(scan.eb_mean[kEbVarianceCc]);
  sd[kEbCaseOnly] = std::sqrt(scan.eb_mean[kEbVarianceCo]);
  sd[kEbMarginal] = sd[kEbCorrelation] = sd[kEbWald] = 1.0;
  for (int a = 0; a < kEbPlaces; ++a) {
    for (int b = 0; b < kEbPlaces; ++b) {
      const double scale = std::sqrt(scan.eb_cov[a][a] * scan.eb_cov[b][b]);
      v.cov[a][b] = scale > 0.0 ? scan.eb_cov[a][b] / scale * sd[a] * sd[b] : 0.0;
    }
  }
  v.cov[kEbCaseControl][kEbCaseOnly] = v.cov[kEbCaseOnly][kEbCaseControl] =
      scan.eb_mean[kEbVarianceCo];
  return v;
}

}  // namespace

EbPower eb_power(const ScanDesign& scan, double ntot, Approximation approximation, Screen screen,
                 double alpha_screen, Tail tail, const StepTwoLevels& levels) {
  EbPower out;
  if (!scan.empirical_bayes) return out;
  const Vector x = vector_at(scan, ntot, approximation);
  const double root = std::sqrt(ntot);
  const double vcc = scan.eb_mean[kEbVarianceCc];
  const double vco = scan.eb_mean[kEbVarianceCo];
  if (!(vcc > vco && vco > 0.0)) return out;
  // D = B - O: its mean, variance and covariance with every place.
  double with_d[kEbPlaces];
  for (int a = 0; a < kEbPlaces; ++a) with_d[a] = x.cov[a][kEbCaseControl] - x.cov[a][kEbCaseOnly];
  const double mean_d = x.mean[kEbCaseControl] - x.mean[kEbCaseOnly];
  const double var_d = with_d[kEbCaseControl] - with_d[kEbCaseOnly];
  if (!(var_d > 0.0)) return out;
  const double sd_d = std::sqrt(var_d);
  const double r = std::sqrt(vco / (vcc - vco));
  const double strip = std::min(std::sqrt(vcc), std::sqrt(r * vcc / 6.0)) / sd_d;
  const double h = std::min(kWidestStep, kStepShare * strip);
  const int half = static_cast<int>(std::ceil(kReach / h));
  if (2 * half + 1 > kMostEbNodes) return out;
  // The statistics of the branch the scan takes, placed as ScanGaussian's.
  const int to_scan[kScanPlaces] = {kEbMarginal, kEbCorrelation, -1, kEbWald};
  double power = 0.0;
  double shrink = 0.0;
  for (int j = -half; j <= half; ++j) {
    const double s = j * h;
    const double weight = h * std::exp(-0.5 * s * s) / kSqrtTwoPi;
    const double d = mean_d + sd_d * s;
    // Given D = d: the other places' means and covariances.
    double m[kEbPlaces];
    double c[kEbPlaces][kEbPlaces];
    for (int a = 0; a < kEbPlaces; ++a) {
      m[a] = x.mean[a] + with_d[a] / var_d * (d - mean_d);
      for (int b = 0; b < kEbPlaces; ++b) c[a][b] = x.cov[a][b] - with_d[a] * with_d[b] / var_d;
    }
    const double k = vcc / (d * d + vcc);
    const double a = 1.0 - k + 2.0 * d * d * k * k / vcc;
    const double w = a * a * vcc + (1.0 - a * a) * vco;
    if (!(w > 0.0)) return out;
    // The variance's moves through v_cc (with a's own dependence on it) and v_co.
    const double k_v = d * d / ((d * d + vcc) * (d * d + vcc));
    const double a_v = -k_v + 4.0 * d * d * k * k_v / vcc - 2.0 * d * d * k * k / (vcc * vcc);
    const double w_cc = a * a + 2.0 * a * a_v * (vcc - vco);
    const double w_co = 1.0 - a * a;
    const double e0 = (m[kEbCaseControl] - k * d) / root;
    const double share = e0 / (2.0 * w);
    const double sw = std::sqrt(w);
    // T = coefficient·(B, Vcc, Vco) - K·d/sqrt(W).
    double coefficient[kEbPlaces] = {};
    coefficient[kEbCaseControl] = 1.0 / sw;
    coefficient[kEbVarianceCc] = -share * w_cc / sw;
    coefficient[kEbVarianceCo] = -share * w_co / sw;
    ScanGaussian g;
    g.separate_case_control = true;
    g.null_correlation = scan.null_correlation;
    double mean_t = -k * d / sw;
    double var_t = 0.0;
    for (int p = 0; p < kEbPlaces; ++p) {
      mean_t += coefficient[p] * m[p];
      for (int q = 0; q < kEbPlaces; ++q) var_t += coefficient[p] * coefficient[q] * c[p][q];
    }
    if (!(var_t > 0.0)) return out;
    g.mean[kTestPlace] = mean_t;
    g.cov[kTestPlace][kTestPlace] = var_t;
    for (int place = 0; place < kScanPlaces; ++place) {
      const int e = to_scan[place];
      if (e < 0) continue;
      g.mean[place] = m[e];
      double with_t = 0.0;
      for (int p = 0; p < kEbPlaces; ++p) with_t += coefficient[p] * c[p][e];
      g.cov[place][kTestPlace] = g.cov[kTestPlace][place] = with_t;
      for (int other = 0; other < kScanPlaces; ++other) {
        if (to_scan[other] >= 0) g.cov[place][other] = c[e][to_scan[other]];
      }
    }
    const double p = scan_power(screen, alpha_screen, tail, g, levels);
    if (!std::isfinite(p)) return out;
    power += weight * p;
    shrink += weight * k * d;
  }
  out.power = std::clamp(power, 0.0, 1.0);
  // The case-control estimate is consistent; the shrinkage moves the mean by -E[K·D]/sqrt(N).
  out.bias = -shrink / root;
  out.computed = true;
  return out;
}

}  // namespace gxeplan
