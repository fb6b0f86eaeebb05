// The case-only test's variance and its first-order spread at a fixed alternative.
//
// Levels of the exposure (quantiles, binary): the model of the coding given the level,
// with coefficients theta = (l_1, ..., l_{L-1}, b) and, for a case of coding j at level
// z, the statistic d_j(z) = (1{j = 1}, ..., 1{j = L - 1}, x_j·z). At the alternative's
// expected data the model fits exactly: its probabilities are the cases' shares of the
// codings at each level, P_j. Its information is J = Σ_levels n·Cov_P(d). One more case
// of coding j at a level moves theta by J⁻¹·(d_j - mean of d) and J by that level's
// Cov_P(d) (its count grew) and by Σ n·dCov_P(d)/dtheta through the probabilities, whose
// move along delta gives the quadratic form's Var_P(s) the change Cov_P(dᵀdelta, (s -
// mean s)²). A normal exposure: the linear regression's statistic is a function of the
// cases' central second moments, whose influences are (x - mean)(z - mean) - Sxz and so on.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "engine/design/case_only.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "engine/design/association.h"
#include "engine/design/coding_table.h"
#include "engine/design/estimate_influence.h"
#include "engine/design/symmetric_solve.h"

namespace gxeplan {
namespace {

using coding_table::CaseTable;
using coding_table::gather;
using coding_table::information;
using coding_table::Level;
using coding_table::level_of;
using coding_table::Matrix;
using coding_table::Moments;
using coding_table::moments_of;
using coding_table::slope_variance;

// The log likelihood of the cases' table under theta, and its score.
double table_loglik(const CaseTable& t, const double* theta, double* score) {
  double loglik = 0.0;
  for (int r = 0; r < t.codings; ++r) score[r] = 0.0;
  for (int level = 0; level < t.levels; ++level) {
    const Level l = level_of(t, level, theta);
    if (!(l.n > 0.0)) continue;
    for (int j = 0; j < t.codings; ++j) {
      const double y = t.at(level, j);
      if (y > 0.0) loglik += y * std::log(l.share[j]);
      for (int r = 0; r < t.codings; ++r) score[r] += y * (l.d[j][r] - l.mean[r]);
    }
  }
  return loglik;
}

// The maximum-likelihood fit of the model to a table that it does not fit exactly, from
// the logistic fit's interaction (slope) and the codings' overall log odds: Newton's
// method with step halving, to the tolerance of the fits of the cells
// (engine/design/cell_fit.h), at most that many steps.
bool fit_table(const CaseTable& t, double slope, double* theta) {
  constexpr int kMostSteps = 100;
  constexpr int kMostHalvings = 30;
  constexpr double kTolerance = 1e-12;
  const int k = t.codings;
  double totals[kMaxGenotypes] = {};
  for (int level = 0; level < t.levels; ++level) {
    for (int j = 0; j < k; ++j) totals[j] += t.at(level, j);
  }
  for (int j = 1; j < k; ++j) theta[j - 1] = std::log(totals[j] / totals[0]);
  theta[k - 1] = slope;
  double score[kMaxSolveTerms];
  double loglik = table_loglik(t, theta, score);
  if (!std::isfinite(loglik)) return false;
  for (int step_count = 0; step_count < kMostSteps; ++step_count) {
    SymmetricSolve solve;
    if (!information(t, solve, theta)) return false;
    double step[kMaxSolveTerms];
    solve.solve(score, step);
    bool small = true;
    for (int r = 0; r < k; ++r) {
      if (!std::isfinite(step[r])) return false;
      if (std::fabs(step[r]) > kTolerance * std::fmax(1.0, std::fabs(theta[r]))) small = false;
    }
    double scale = 1.0;
    double trial[kMaxSolveTerms];
    double trial_score[kMaxSolveTerms];
    double trial_loglik = 0.0;
    for (int halving = 0;; ++halving) {
      for (int r = 0; r < k; ++r) trial[r] = theta[r] + scale * step[r];
      trial_loglik = table_loglik(t, trial, trial_score);
      if (std::isfinite(trial_loglik) &&
          (small || trial_loglik >= loglik - 1e-14 * (1.0 + std::fabs(loglik)))) {
        break;
      }
      if (halving == kMostHalvings) return false;
      scale *= 0.5;
    }
    for (int r = 0; r < k; ++r) {
      theta[r] = trial[r];
      score[r] = trial_score[r];
    }
    loglik = trial_loglik;
    if (small) return true;
  }
  return false;
}

bool levels_influence(const DesignModel& model, const std::vector<double>& cases,
                      StatisticInfluence& influence) {
  CaseTable t;
  if (!gather(model, cases.data(), t)) return false;
  // Per case: the table's shares.
  double total = 0.0;
  for (double c : t.count) total += c;
  for (double& c : t.count) c /= total;
  // Cells that the model does not fit: its fitted shares, and its fitted slope.
  double fitted[kMaxSolveTerms];
  const double* theta = nullptr;
  double beta = model.betaint;
  if (!model.exact) {
    if (!fit_table(t, model.betaint, fitted)) return false;
    theta = fitted;
    beta = fitted[t.codings - 1];
  }
  SymmetricSolve solve;
  if (!information(t, solve, theta)) return false;
  double a[kMaxSolveTerms];
  const double q = slope_variance(t, solve, a);
  if (!(q > 0.0)) return false;
  const double v = 1.0 / q;
  const double root = std::sqrt(v);
  const int k = t.codings;
  // g = a·d/q at each coding and level, its mean over the level, and h = Σ n·Cov(d, (g -
  // mean g)²) for the probabilities' move.
  // g - mean g over each level's codings, each level's Var(g) (the move of V from one
  // more case there), and h.
  std::vector<double> centred(t.count.size(), 0.0);
  std::vector<double> level_variance(static_cast<std::size_t>(t.levels), 0.0);
  double h[kMaxSolveTerms] = {};
  for (int level = 0; level < t.levels; ++level) {
    const Level l = level_of(t, level, theta);
    double g[kMaxGenotypes] = {};
    double mean = 0.0;
    for (int j = 0; j < k; ++j) {
      for (int r = 0; r < k; ++r) g[j] += a[r] * l.d[j][r];
      g[j] /= q;
      mean += l.share[j] * g[j];
    }
    double variance = 0.0;
    for (int j = 0; j < k; ++j) {
      const double c = g[j] - mean;
      centred[static_cast<std::size_t>(level * k + j)] = c;
      variance += l.share[j] * c * c;
      for (int r = 0; r < k; ++r) h[r] += l.n * l.share[j] * (l.d[j][r] - l.mean[r]) * c * c;
    }
    level_variance[static_cast<std::size_t>(level)] = variance;
  }
  double kh[kMaxSolveTerms];
  solve.solve(h, kh);
  const double scale = std::sqrt(model.fcase);
  std::vector<double> per_place(t.count.size(), 0.0);
  for (int level = 0; level < t.levels; ++level) {
    const Level l = level_of(t, level, theta);
    for (int j = 0; j < k; ++j) {
      const auto at = static_cast<std::size_t>(level * k + j);
      double move = level_variance[static_cast<std::size_t>(level)];
      for (int r = 0; r < k; ++r) move += kh[r] * (l.d[j][r] - l.mean[r]);
      per_place[at] = centred[at] / root + beta * move / (2.0 * root);
    }
  }
  influence.mean = scale * beta * root;
  influence.cases.assign(cases.size(), 0.0);
  influence.controls.assign(cases.size(), 0.0);
  for (std::size_t m = 0; m < cases.size(); ++m) {
    influence.cases[m] = per_place[static_cast<std::size_t>(t.place[m])] / scale;
  }
  return true;
}

bool regression_influence(const DesignModel& model, const std::vector<double>& cases,
                          StatisticInfluence& influence) {
  const Moments mo = moments_of(model, cases.data());
  const double det = mo.sxx * mo.szz - mo.sxz * mo.sxz;
  if (!(mo.sxx > 0.0 && det > 0.0)) return false;
  const double det32 = det * std::sqrt(det);
  const double by_xz = mo.sxx * mo.szz / det32;
  const double by_xx = -mo.sxz * mo.szz / (2.0 * det32);
  const double by_zz = -mo.sxz * mo.sxx / (2.0 * det32);
  const double scale = std::sqrt(model.fcase);
  influence.mean = scale * mo.sxz / std::sqrt(det);
  influence.cases.assign(cases.size(), 0.0);
  influence.controls.assign(cases.size(), 0.0);
  for (int m = 0; m < model.cells; ++m) {
    const double dx = model.cell[m].x - mo.xbar;
    const double dz = model.cell[m].z - mo.zbar;
    const double t =
        by_xz * (dx * dz - mo.sxz) + by_xx * (dx * dx - mo.sxx) + by_zz * (dz * dz - mo.szz);
    influence.cases[static_cast<std::size_t>(m)] = t / scale;
  }
  return true;
}

}  // namespace

CaseOnlyLimit case_only_limit(const DesignModel& model, const double* cases) {
  CaseOnlyLimit limit;
  const double not_a_number = std::numeric_limits<double>::quiet_NaN();
  limit.slope = model.betaint;
  limit.variance = not_a_number;
  if (model.continuous) {
    const Moments mo = moments_of(model, cases);
    if (!(mo.sxx > 0.0 && mo.total > 0.0)) return limit;
    // sigma² = Szz - Sxz²/Sxx, the residual variance of the exposure given the coding.
    limit.variance = (mo.szz - mo.sxz * mo.sxz / mo.sxx) / (mo.total * mo.sxx);
    // The least-squares slope, which is betaint where the cells are the design's own.
    if (!model.exact) limit.slope = mo.sxz / mo.sxx;
    return limit;
  }
  CaseTable t;
  if (!gather(model, cases, t)) return limit;
  double fitted[kMaxSolveTerms];
  const double* theta = nullptr;
  if (!model.exact) {
    if (!fit_table(t, model.betaint, fitted)) return limit;
    theta = fitted;
    limit.slope = fitted[t.codings - 1];
  }
  SymmetricSolve solve;
  if (!information(t, solve, theta)) return limit;
  double a[kMaxSolveTerms];
  limit.variance = slope_variance(t, solve, a);
  return limit;
}

double case_only_variance(const DesignModel& model, const double* cases) {
  return case_only_limit(model, cases).variance;
}

bool case_only_influence(const DesignModel& model, StatisticInfluence& influence) {
  const UnitData data = unit_data(model);
  const bool computed = model.continuous ? regression_influence(model, data.cases, influence)
                                         : levels_influence(model, data.cases, influence);
  if (!computed || !std::isfinite(influence.mean)) return false;
  for (double d : influence.cases) {
    if (!std::isfinite(d)) return false;
  }
  return true;
}

StatisticSpread case_only_spread(const DesignModel& model) {
  StatisticSpread spread;
  StatisticInfluence influence;
  if (model.prevalent) {
    EstimateInfluence estimate;
    if (!association_estimate(model, AssociationSample::cases, estimate) ||
        !wald_statistic(estimate, influence)) {
      return spread;
    }
  } else if (!case_only_influence(model, influence)) {
    return spread;
  }
  spread.mean = influence.mean;
  spread.sd = influence_sd(model, influence);
  spread.computed = std::isfinite(spread.sd) && spread.sd > 0.0;
  return spread;
}

double case_only_bias(const DesignModel& model) {
  if (!model.prevalent) return 0.0;
  EstimateInfluence estimate;
  if (!association_estimate(model, AssociationSample::cases, estimate)) return std::nan("");
  return estimate.estimate - model.betaint;
}

}  // namespace gxeplan
