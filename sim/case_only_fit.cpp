/*
 * Estimates a slope and its variance from the cases' counts. fit_case_only checks the records,
 * then sends measured exposures to weighted least squares, codings of exactly 0 and 1 to
 * fit_logistic, and other codings to the Newton iteration of fit_coding_given_level. That
 * iteration asks evaluate for the log likelihood, score and information at theta, whose last
 * element is the slope. The two fits computed here report converged only with a finite, positive
 * variance.
 */
#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "sim/case_only_fit.h"

#include <algorithm>
#include <cmath>

#include "engine/design/symmetric_solve.h"

namespace gxeplan {
namespace {

// Also bounds the parameters: k codings need k - 1 intercepts and one slope, so k in all, and
// kMaxSolveTerms must be at least this.
constexpr int kMaxCodings = 3;
// Halving a step this often shrinks it by 2^-30; a likelihood that still falls is lost to
// rounding, not to the step.
constexpr int kMaxHalvings = 30;
// A trial point is accepted unless it lowers the log likelihood by more than this,
// relative to its size: near the maximum the changes are rounding noise.
constexpr double kLoglikSlack = 1e-12;

struct Codings {
  int count = 0;
  double value[kMaxCodings] = {};
  int of(double x) const {
    for (int j = 0; j < count; ++j) {
      if (value[j] == x) return j;
    }
    return -1;
  }
};

// The codings of the records that hold cases, in increasing order; false beyond three.
bool codings_of(const FitRecords& records, Codings& c) {
  for (std::size_t m = 0; m < records.count; ++m) {
    // A coding without cases is left out, since its starting log odds would be log(0).
    if (records.cases[m] == 0.0 || c.of(records.x[m]) >= 0) continue;
    if (c.count == kMaxCodings) return false;
    c.value[c.count++] = records.x[m];
  }
  // Coding 0, the reference, is thus the smallest value whatever the order of the records.
  std::sort(c.value, c.value + c.count);
  return true;
}

struct Evaluation {
  double loglik = 0.0;
  double score[kMaxSolveTerms] = {};
  double info[kMaxSolveTerms][kMaxSolveTerms] = {};
};

// d_j(z): the codings' indicators (j >= 1), then x_j·z; theta·d_j(z) is the log odds of
// coding j against coding 0 at z.
Evaluation evaluate(const FitRecords& records, const Codings& c, const double* theta) {
  Evaluation ev;
  const int k = c.count;
  for (std::size_t m = 0; m < records.count; ++m) {
    const double n = records.cases[m];
    if (n == 0.0) continue;
    const double z = records.z[m];
    double d[kMaxCodings][kMaxSolveTerms] = {};
    double eta[kMaxCodings] = {};
    double top = 0.0;
    for (int j = 0; j < k; ++j) {
      // With codings 0, 1, 2 and z = 1.5 the rows are (0, 0, 0), (1, 0, 1.5) and (0, 1, 3).
      if (j > 0) d[j][j - 1] = 1.0;
      d[j][k - 1] = c.value[j] * z;
      for (int r = 0; r < k; ++r) eta[j] += theta[r] * d[j][r];
      top = j == 0 ? eta[j] : std::max(top, eta[j]);
    }
    double sum = 0.0;
    double p[kMaxCodings];
    for (int j = 0; j < k; ++j) {
      // Subtracting the largest eta keeps the exponents at or below 0, so exp cannot overflow and
      // the sum is at least 1: etas of 0 and 800 give about 0 and 1. The log likelihood below
      // takes top off again.
      p[j] = std::exp(eta[j] - top);
      sum += p[j];
    }
    double mean[kMaxSolveTerms] = {};
    for (int j = 0; j < k; ++j) {
      p[j] /= sum;
      for (int r = 0; r < k; ++r) mean[r] += p[j] * d[j][r];
    }
    const int own = c.of(records.x[m]);
    ev.loglik += n * (eta[own] - top - std::log(sum));
    for (int r = 0; r < k; ++r) {
      ev.score[r] += n * (d[own][r] - mean[r]);
      for (int j = 0; j < k; ++j) {
        for (int s = 0; s < k; ++s) {
          // The information is the covariance of d over the codings at this level, weighted by the
          // cases.
          ev.info[r][s] += n * p[j] * (d[j][r] - mean[r]) * (d[j][s] - mean[s]);
        }
      }
    }
  }
  return ev;
}

bool finite(const Evaluation& ev, int k) {
  if (!std::isfinite(ev.loglik)) return false;
  for (int r = 0; r < k; ++r) {
    if (!std::isfinite(ev.score[r])) return false;
  }
  return true;
}

CaseOnlyFit regression(const FitRecords& records) {
  CaseOnlyFit fit;
  double n = 0.0, xbar = 0.0, zbar = 0.0;
  for (std::size_t m = 0; m < records.count; ++m) {
    n += records.cases[m];
    xbar += records.cases[m] * records.x[m];
    zbar += records.cases[m] * records.z[m];
  }
  // The variance divides by n - 2, so two cases or fewer leave nothing to estimate it from.
  if (!(n > 2.0)) {
    fit.status = FitStatus::separated;
    return fit;
  }
  xbar /= n;
  zbar /= n;
  double sxx = 0.0, sxz = 0.0, szz = 0.0;
  for (std::size_t m = 0; m < records.count; ++m) {
    const double dx = records.x[m] - xbar;
    const double dz = records.z[m] - zbar;
    sxx += records.cases[m] * dx * dx;
    sxz += records.cases[m] * dx * dz;
    szz += records.cases[m] * dz * dz;
  }
  if (!(sxx > 0.0)) {
    fit.status = FitStatus::separated;  // one coding among the cases: no slope
    return fit;
  }
  fit.slope = sxz / sxx;
  // Single cases at (0, 0), (1, 1) and (2, 1) give sxx = 2, sxz = 1 and szz = 2/3, so the slope is
  // 0.5, the residual 1/6 and the variance 1/12. Points exactly on a line have no residual, and
  // the fit stays not converged.
  const double residual = szz - fit.slope * sxz;
  fit.variance = residual / (n - 2.0) / sxx;
  if (std::isfinite(fit.variance) && fit.variance > 0.0) fit.status = FitStatus::converged;
  return fit;
}

bool valid(const FitRecords& records) {
  if (records.count == 0) return false;
  for (std::size_t m = 0; m < records.count; ++m) {
    // The negated comparison rejects NaN as well as negative counts. Records with no cases at all
    // pass, and the fits made here report them as separated.
    if (!(records.cases[m] >= 0.0) || !std::isfinite(records.cases[m]) ||
        !std::isfinite(records.x[m]) || !std::isfinite(records.z[m])) {
      return false;
    }
  }
  return true;
}

}  // namespace

CaseOnlyFit fit_coding_given_level(const FitRecords& records) {
  CaseOnlyFit fit;
  Codings c;
  if (!codings_of(records, c) || c.count < 2) {
    fit.status = FitStatus::separated;
    return fit;
  }
  const int k = c.count;
  // The start: each coding's log odds against coding 0 over all levels, no slope.
  double total[kMaxCodings] = {};
  for (std::size_t m = 0; m < records.count; ++m) {
    const int j = c.of(records.x[m]);
    if (j >= 0) total[j] += records.cases[m];
  }
  double theta[kMaxSolveTerms] = {};
  // Totals of 50, 30 and 20 start theta at log(0.6), log(0.4) and a slope of 0.
  for (int j = 1; j < k; ++j) theta[j - 1] = std::log(total[j] / total[0]);
  Evaluation current = evaluate(records, c, theta);
  if (!finite(current, k)) return fit;
  SymmetricSolve solve;
  for (int iteration = 1; iteration <= kMaxFitIterations; ++iteration) {
    if (!solve.factor(k, current.info)) return fit;
    double step[kMaxSolveTerms] = {};
    solve.solve(current.score, step);
    bool small = true;
    for (int r = 0; r < k; ++r) {
      if (!std::isfinite(step[r])) return fit;
      // Judged on the full Newton step, before halving, so that a step shortened by halving cannot
      // pass for convergence. The tolerance is absolute for parameters below 1 in size and
      // relative above.
      if (std::fabs(step[r]) > kFitTolerance * std::max(1.0, std::fabs(theta[r]))) small = false;
    }
    double scale = 1.0;
    double trial[kMaxSolveTerms] = {};
    Evaluation next;
    for (int halving = 0;; ++halving) {
      for (int r = 0; r < k; ++r) trial[r] = theta[r] + scale * step[r];
      next = evaluate(records, c, trial);
      const bool uphill =
          next.loglik >= current.loglik - kLoglikSlack * (1.0 + std::fabs(current.loglik));
      // A small step need not go uphill, as rounding may hide the gain, but its point must still
      // be finite.
      if (finite(next, k) && (small || uphill)) break;
      if (halving == kMaxHalvings) return fit;
      scale *= 0.5;
    }
    for (int r = 0; r < k; ++r) theta[r] = trial[r];
    current = next;
    if (small) {
      // The factor still held belongs to the previous theta, so the information is factored again
      // at the accepted point. Solving for the last unit vector gives the last column of the
      // inverse, whose last entry is the slope's variance.
      if (!solve.factor(k, current.info)) return fit;
      double e[kMaxSolveTerms] = {};
      double a[kMaxSolveTerms] = {};
      e[k - 1] = 1.0;
      solve.solve(e, a);
      fit.slope = theta[k - 1];
      fit.variance = a[k - 1];
      if (std::isfinite(fit.variance) && fit.variance > 0.0) fit.status = FitStatus::converged;
      return fit;
    }
  }
  return fit;
}

CaseOnlyFit fit_case_only(const FitRecords& records) {
  if (!valid(records)) {
    CaseOnlyFit fit;
    fit.status = FitStatus::invalid_counts;
    return fit;
  }
  if (records.measured) return regression(records);
  Codings c;
  // The codings are sorted, so these two comparisons suffice. Other pairs, such as 0 and 2, take
  // the general path.
  if (codings_of(records, c) && c.count == 2 && c.value[0] == 0.0 && c.value[1] == 1.0) {
    const FitSummary summary = fit_logistic(records, FitModel::case_only);
    CaseOnlyFit fit;
    fit.status = summary.status;
    // In this model the coding is the outcome, so the exposure's coefficient is the interaction's
    // estimate.
    fit.slope = summary.betae;
    fit.variance = summary.last_variance;
    return fit;
  }
  return fit_coding_given_level(records);
}

}  // namespace gxeplan
