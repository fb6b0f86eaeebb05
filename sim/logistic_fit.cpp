// Newton-Raphson for the grouped logistic model, with a Cholesky solve of the 4 × 4
// information.

#include "sim/logistic_fit.h"

#include <algorithm>
#include <cmath>

namespace gxeplan {
namespace {

// Halving a step this often shrinks it by 2^-30 ≈ 1e-9; a likelihood that still falls
// then is lost to rounding, not to the step.
constexpr int kMaxHalvings = 30;
// A trial point is accepted unless it lowers the log likelihood by more than this,
// relative to its size: near the maximum the changes are rounding noise.
constexpr double kLoglikSlack = 1e-12;
// A Cholesky pivot at or below this share of its diagonal element means the
// information is singular to working precision.
constexpr double kPivotFloor = 1e-13;

using Vector4 = double[4];

struct Evaluation {
  double loglik = 0.0;
  double score[4] = {0.0, 0.0, 0.0, 0.0};
  double info[4][4] = {};
};

// log(1 + exp(eta)) without overflow for large eta.
double log1p_exp(double eta) {
  return eta > 0.0 ? eta + std::log1p(std::exp(-eta)) : std::log1p(std::exp(eta));
}

// Records in order; a grouped table's cells are records with j outside and i inside.
Evaluation evaluate(const FitRecords& records, const Vector4& beta) {
  Evaluation ev;
  for (std::size_t m = 0; m < records.count; ++m) {
    const double g = records.x[m];
    const double e = records.z[m];
    const double x[4] = {1.0, g, e, g * e};
    const double eta = beta[0] + beta[1] * x[1] + beta[2] * x[2] + beta[3] * x[3];
    const double y = records.cases[m];
    const double n = y + records.controls[m];
    // pi and 1 - pi each from its own exponential, so that neither cancels.
    const double pi = 1.0 / (1.0 + std::exp(-eta));
    const double one_minus_pi = 1.0 / (1.0 + std::exp(eta));
    ev.loglik += y * eta - n * log1p_exp(eta);
    const double residual = y * one_minus_pi - records.controls[m] * pi;
    const double weight = n * pi * one_minus_pi;
    for (int r = 0; r < 4; ++r) {
      ev.score[r] += x[r] * residual;
      for (int s = 0; s < 4; ++s) ev.info[r][s] += weight * x[r] * x[s];
    }
  }
  return ev;
}

bool all_finite(const Evaluation& ev) {
  if (!std::isfinite(ev.loglik)) return false;
  for (int r = 0; r < 4; ++r) {
    if (!std::isfinite(ev.score[r])) return false;
    for (int s = 0; s < 4; ++s) {
      if (!std::isfinite(ev.info[r][s])) return false;
    }
  }
  return true;
}

// Lower factor l with l·lᵀ = a; false when a is not positive definite to working
// precision.
bool cholesky(const double (&a)[4][4], double (&l)[4][4]) {
  for (int r = 0; r < 4; ++r) {
    for (int s = 0; s < 4; ++s) l[r][s] = 0.0;
  }
  for (int s = 0; s < 4; ++s) {
    double pivot = a[s][s];
    for (int t = 0; t < s; ++t) pivot -= l[s][t] * l[s][t];
    if (!(pivot > kPivotFloor * a[s][s])) return false;
    l[s][s] = std::sqrt(pivot);
    for (int r = s + 1; r < 4; ++r) {
      double v = a[r][s];
      for (int t = 0; t < s; ++t) v -= l[r][t] * l[s][t];
      l[r][s] = v / l[s][s];
    }
  }
  return true;
}

void solve(const double (&l)[4][4], const Vector4& b, Vector4& x) {
  double y[4];
  for (int r = 0; r < 4; ++r) {
    double v = b[r];
    for (int t = 0; t < r; ++t) v -= l[r][t] * y[t];
    y[r] = v / l[r][r];
  }
  for (int r = 3; r >= 0; --r) {
    double v = y[r];
    for (int t = r + 1; t < 4; ++t) v -= l[t][r] * x[t];
    x[r] = v / l[r][r];
  }
}

// Of l⁻¹ only (l⁻¹)44 = 1/l44 lies in its last column, so the last diagonal element of
// (l·lᵀ)⁻¹ = l⁻ᵀ·l⁻¹ is 1/l44².
double last_inverse_diagonal(const double (&l)[4][4]) { return 1.0 / (l[3][3] * l[3][3]); }

bool records_valid(const FitRecords& records) {
  if (records.count == 0) return false;
  for (std::size_t m = 0; m < records.count; ++m) {
    const double y = records.cases[m];
    const double z = records.controls[m];
    if (!std::isfinite(y) || !std::isfinite(z) || y < 0.0 || z < 0.0) return false;
    if (!std::isfinite(records.x[m]) || !std::isfinite(records.z[m])) return false;
  }
  return true;
}

bool has_empty_cell(const FitRecords& records) {
  for (std::size_t m = 0; m < records.count; ++m) {
    if (records.cases[m] == 0.0 || records.controls[m] == 0.0) return true;
  }
  return false;
}

}  // namespace

FitSummary fit_logistic(const GroupedCounts& counts, int levels) {
  if (levels < 2 || levels > kMaxLevels) {
    FitSummary summary;
    summary.status = FitStatus::invalid_counts;
    return summary;
  }
  double x[kMaxCells];
  double z[kMaxCells];
  double cases[kMaxCells];
  double controls[kMaxCells];
  std::size_t count = 0;
  for (int j = 1; j <= 2; ++j) {
    for (int i = 1; i <= levels; ++i) {
      x[count] = j - 1;
      z[count] = i - 1;
      cases[count] = counts.cases(j, i);
      controls[count] = counts.controls(j, i);
      ++count;
    }
  }
  return fit_logistic(FitRecords{count, x, z, cases, controls, true});
}

FitSummary fit_logistic(const FitRecords& records) {
  FitSummary summary;
  if (!records_valid(records)) {
    summary.status = FitStatus::invalid_counts;
    return summary;
  }
  if (records.grouped && has_empty_cell(records)) {
    summary.status = FitStatus::separated;
    return summary;
  }

  // The start: the overall log odds of being a case, with no effects.
  double total_cases = 0.0;
  double total_controls = 0.0;
  for (std::size_t m = 0; m < records.count; ++m) {
    total_cases += records.cases[m];
    total_controls += records.controls[m];
  }
  double beta[4] = {std::log(total_cases / total_controls), 0.0, 0.0, 0.0};
  Evaluation current = evaluate(records, beta);
  if (!all_finite(current)) return summary;

  double l[4][4];
  for (int iteration = 1; iteration <= kMaxFitIterations; ++iteration) {
    summary.iterations = iteration;
    if (!cholesky(current.info, l)) return summary;
    double step[4];
    solve(l, current.score, step);
    bool small = true;
    for (int r = 0; r < 4; ++r) {
      if (!std::isfinite(step[r])) return summary;
      if (std::fabs(step[r]) > kFitTolerance * std::max(1.0, std::fabs(beta[r]))) small = false;
    }

    double scale = 1.0;
    double trial[4];
    Evaluation next;
    for (int halving = 0;; ++halving) {
      for (int r = 0; r < 4; ++r) trial[r] = beta[r] + scale * step[r];
      next = evaluate(records, trial);
      const bool finite = all_finite(next);
      const bool uphill =
          next.loglik >= current.loglik - kLoglikSlack * (1.0 + std::fabs(current.loglik));
      if (finite && (small || uphill)) break;
      if (halving == kMaxHalvings) return summary;
      scale *= 0.5;
    }
    for (int r = 0; r < 4; ++r) beta[r] = trial[r];
    current = next;

    if (small) {
      if (!cholesky(current.info, l)) return summary;
      summary.status = FitStatus::converged;
      summary.alpha = beta[0];
      summary.betag = beta[1];
      summary.betae = beta[2];
      summary.betaint = beta[3];
      summary.varint = last_inverse_diagonal(l);
      return summary;
    }
  }
  return summary;
}

}  // namespace gxeplan
