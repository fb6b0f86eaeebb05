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

bool levels_influence(const DesignModel& model, const std::vector<double>& cases,
                      StatisticInfluence& influence) {
  CaseTable t;
  if (!gather(model, cases.data(), t)) return false;
  // Per case: the table's shares.
  double total = 0.0;
  for (double c : t.count) total += c;
  for (double& c : t.count) c /= total;
  SymmetricSolve solve;
  if (!information(t, solve)) return false;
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
    const Level l = level_of(t, level);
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
  const double beta = model.betaint;
  const double scale = std::sqrt(model.fcase);
  std::vector<double> per_place(t.count.size(), 0.0);
  for (int level = 0; level < t.levels; ++level) {
    const Level l = level_of(t, level);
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

double case_only_variance(const DesignModel& model, const double* cases) {
  const double not_a_number = std::numeric_limits<double>::quiet_NaN();
  if (model.continuous) {
    const Moments mo = moments_of(model, cases);
    if (!(mo.sxx > 0.0 && mo.total > 0.0)) return not_a_number;
    // sigma² = Szz - Sxz²/Sxx, the residual variance of the exposure given the coding.
    return (mo.szz - mo.sxz * mo.sxz / mo.sxx) / (mo.total * mo.sxx);
  }
  CaseTable t;
  if (!gather(model, cases, t)) return not_a_number;
  SymmetricSolve solve;
  if (!information(t, solve)) return not_a_number;
  double a[kMaxSolveTerms];
  return slope_variance(t, solve, a);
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
