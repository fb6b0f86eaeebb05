// Estimates of logistic models at the design's expected data and their influences (see the
// header); the covariance of two influences. Every sum runs over the cells in their order.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "engine/design/estimate_influence.h"

#include <cmath>
#include <cstddef>

#include "engine/design/symmetric_solve.h"
#include "engine/portable_math.h"

namespace gxeplan {
namespace {

using Matrix = double[kMaxSolveTerms][kMaxSolveTerms];

// The covariates of a model at a cell, and how many.
int covariates(LogisticModel which, const DesignCell& cell, double* v) {
  v[0] = 1.0;
  v[1] = cell.x;
  // The coefficient of interest is the last term in both models, x of two or x·z of four, so the
  // caller can take it at index k - 1.
  if (which == LogisticModel::genotype_only) return 2;
  v[2] = cell.z;
  v[3] = cell.x * cell.z;
  return 4;
}

double dot(int k, const double* a, const double* b) {
  double sum = 0.0;
  for (int r = 0; r < k; ++r) sum += a[r] * b[r];
  return sum;
}

// An empty vector passes.
bool all_finite(const std::vector<double>& values) {
  for (double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

}  // namespace

// One pass builds the fitted probabilities and the information, a second the tilt sum h, and a
// third the influences from two solves on the same factorisation. The early failures come before
// estimate is written; a false from the final check leaves it filled, so the return value must be
// tested.
bool logistic_estimate(const DesignModel& model, LogisticModel which, const RatioStatistic& fit,
                       EstimateInfluence& estimate) {
  if (which == LogisticModel::genotype_only && !fit.fitted) return false;
  const UnitData data = unit_data(model);
  const auto cells = static_cast<std::size_t>(model.cells);
  // Each cell's fitted probability and its complement, each without cancellation: the
  // alternative's own cases' share for the model that fits it, else from the predictor.
  std::vector<double> pi(cells);
  std::vector<double> rest(cells);
  std::vector<double> weight(cells);
  for (std::size_t m = 0; m < cells; ++m) {
    const double n = data.cases[m] + data.ctl[m];
    if (which == LogisticModel::interaction) {
      // An empty cell would give 0/0; with both shares 0 its weight is 0 and it drops out of the
      // sums. Cases 0.03 and controls 0.01 give pi 0.75, rest 0.25 and weight 0.04·0.75·0.25 =
      // 0.0075.
      pi[m] = n > 0.0 ? data.cases[m] / n : 0.0;
      rest[m] = n > 0.0 ? data.ctl[m] / n : 0.0;
    } else {
      const double eta = fit.beta[0] + fit.beta[1] * model.cell[m].x;
      const LogisticPair p = logistic_pair(eta);
      pi[m] = p.pi;
      rest[m] = p.rest;
    }
    weight[m] = n * pi[m] * rest[m];
  }
  Matrix j = {};
  int k = 0;
  for (std::size_t m = 0; m < cells; ++m) {
    double v[kMaxSolveTerms];
    k = covariates(which, model.cell[m], v);
    for (int r = 0; r < k; ++r) {
      for (int s = 0; s < k; ++s) j[r][s] += weight[m] * v[r] * v[s];
    }
  }
  SymmetricSolve solve;
  // k stays 0 only when the design has no cells.
  if (k == 0 || !solve.factor(k, j)) return false;
  double e[kMaxSolveTerms] = {};
  // Solving for the last unit vector gives a, the last column of the inverse information; its last
  // entry is the variance of the coefficient of interest.
  e[k - 1] = 1.0;
  double a[kMaxSolveTerms];
  solve.solve(e, a);
  const double q = a[k - 1];
  // Written as a negated comparison so that a NaN is refused too.
  if (!(q > 0.0)) return false;
  double h[kMaxSolveTerms] = {};
  for (std::size_t m = 0; m < cells; ++m) {
    double v[kMaxSolveTerms];
    covariates(which, model.cell[m], v);
    const double av = dot(k, a, v);
    const double tilt = rest[m] - pi[m];  // 1 - 2·pi
    for (int r = 0; r < k; ++r) h[r] += weight[m] * tilt * av * av * v[r];
  }
  double kh[kMaxSolveTerms];
  solve.solve(h, kh);
  estimate.estimate = which == LogisticModel::interaction ? model.betaint : fit.beta[1];
  estimate.variance = q;
  estimate.estimate_cases.assign(cells, 0.0);
  estimate.estimate_controls.assign(cells, 0.0);
  estimate.variance_cases.assign(cells, 0.0);
  estimate.variance_controls.assign(cells, 0.0);
  for (std::size_t m = 0; m < cells; ++m) {
    double v[kMaxSolveTerms];
    covariates(which, model.cell[m], v);
    const double av = dot(k, a, v);
    const double kv = dot(k, kh, v);
    // The minus signs below arise because added information lowers the variance. With pi 0.75,
    // rest 0.25, av 2 and kv 0.4, own is 0.75: a case moves the estimate by 0.5 and the variance
    // by -0.85, a control by -1.5 and -0.45.
    const double own = pi[m] * rest[m] * av * av;
    estimate.estimate_cases[m] = av * rest[m];
    estimate.estimate_controls[m] = -av * pi[m];
    estimate.variance_cases[m] = -(own + rest[m] * kv);
    estimate.variance_controls[m] = -(own - pi[m] * kv);
  }
  return std::isfinite(estimate.estimate) && all_finite(estimate.estimate_cases) &&
         all_finite(estimate.estimate_controls) && all_finite(estimate.variance_cases) &&
         all_finite(estimate.variance_controls);
}

bool wald_statistic(const EstimateInfluence& estimate, StatisticInfluence& statistic) {
  const double q = estimate.variance;
  if (!(q > 0.0) || !std::isfinite(q)) return false;
  const double root = std::sqrt(q);
  const double t = estimate.estimate / root;
  statistic.mean = t;
  const std::size_t cells = estimate.estimate_cases.size();
  statistic.cases.assign(cells, 0.0);
  statistic.controls.assign(cells, 0.0);
  for (std::size_t m = 0; m < cells; ++m) {
    // The quotient rule on estimate/sqrt(q). With estimate 0.6 and q 4, t is 0.3; moves of 0.5 and
    // -0.85 give 0.25 + 0.031875 = 0.281875.
    statistic.cases[m] =
        estimate.estimate_cases[m] / root - t * estimate.variance_cases[m] / (2.0 * q);
    statistic.controls[m] =
        estimate.estimate_controls[m] / root - t * estimate.variance_controls[m] / (2.0 * q);
  }
  return std::isfinite(t) && all_finite(statistic.cases) && all_finite(statistic.controls);
}

double influence_covariance(const DesignModel& model, const std::vector<double>& a_cases,
                            const std::vector<double>& a_controls,
                            const std::vector<double>& b_cases,
                            const std::vector<double>& b_controls) {
  const auto cells = static_cast<std::size_t>(model.cells);
  // Checked before any indexing; NaN cannot be mistaken for a covariance of zero.
  if (a_cases.size() != cells || a_controls.size() != cells || b_cases.size() != cells ||
      b_controls.size() != cells) {
    return std::nan("");
  }
  const UnitData data = unit_data(model);
  double total1 = 0.0, total0 = 0.0;
  double a1 = 0.0, a0 = 0.0, b1 = 0.0, b0 = 0.0;
  for (std::size_t m = 0; m < cells; ++m) {
    total1 += data.cases[m];
    total0 += data.ctl[m];
    a1 += data.cases[m] * a_cases[m];
    b1 += data.cases[m] * b_cases[m];
    a0 += data.ctl[m] * a_controls[m];
    b0 += data.ctl[m] * b_controls[m];
  }
  // Cases and controls are centred on their own means, being independent samples, so no cross term
  // between them appears.
  a1 /= total1;
  b1 /= total1;
  a0 /= total0;
  b0 /= total0;
  double covariance = 0.0;
  for (std::size_t m = 0; m < cells; ++m) {
    // The weights already carry fcase and 1 - fcase. Two cells of 0.25 cases each, with influences
    // 1, 3 and 2, 6, have means 2 and 4 and add 0.25·2 + 0.25·2 = 1.
    covariance += data.cases[m] * (a_cases[m] - a1) * (b_cases[m] - b1) +
                  data.ctl[m] * (a_controls[m] - a0) * (b_controls[m] - b0);
  }
  return covariance;
}

// The statistics' means play no part, only their influences.
double influence_covariance(const DesignModel& model, const StatisticInfluence& a,
                            const StatisticInfluence& b) {
  return influence_covariance(model, a.cases, a.controls, b.cases, b.controls);
}

}  // namespace gxeplan
