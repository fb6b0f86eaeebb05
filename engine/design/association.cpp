// The association of exposure and coding in the cases or in cases and controls pooled: the
// model of the coding given the level fitted by Newton-Raphson, its influences, and the
// least-squares slope of a normal exposure (see the header).

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "engine/design/association.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/design/coding_table.h"
#include "engine/design/symmetric_solve.h"

namespace gxeplan {
namespace {

using coding_table::CaseTable;
using coding_table::gather;
using coding_table::Level;
using coding_table::Matrix;
using coding_table::Moments;
using coding_table::moments_of;
using coding_table::statistic_of;

// A step is halved this often at most; the log likelihood is concave, so a halved step
// that still lowers it is lost to rounding.
constexpr int kMaxHalvings = 30;
// A trial point is accepted unless it lowers the log likelihood by more than this,
// relative to its size: near the maximum the changes are rounding noise.
constexpr double kLoglikSlack = 1e-14;

// A level of the table with the model's shares at theta in place of the observed ones.
Level fitted_level(const CaseTable& t, int level, const double* theta) {
  Level l;
  const int k = t.codings;
  const double z = t.z[static_cast<std::size_t>(level)];
  double eta[kMaxGenotypes];
  double largest = 0.0;
  for (int j = 0; j < k; ++j) {
    l.n += t.at(level, j);
    statistic_of(t, j, z, l.d[j]);
    eta[j] = 0.0;
    for (int r = 0; r < k; ++r) eta[j] += theta[r] * l.d[j][r];
    largest = j == 0 ? eta[j] : std::max(largest, eta[j]);
  }
  double sum = 0.0;
  for (int j = 0; j < k; ++j) {
    l.share[j] = std::exp(eta[j] - largest);
    sum += l.share[j];
  }
  for (int j = 0; j < k; ++j) {
    l.share[j] /= sum;
    for (int r = 0; r < k; ++r) l.mean[r] += l.share[j] * l.d[j][r];
  }
  return l;
}

// The log likelihood of the table at theta, its score and its information Σ n·Cov(d).
struct LevelsFit {
  double loglik = 0.0;
  double score[kMaxSolveTerms] = {};
  Matrix info = {};
};

LevelsFit evaluate(const CaseTable& t, const double* theta) {
  LevelsFit fit;
  const int k = t.codings;
  for (int level = 0; level < t.levels; ++level) {
    const Level l = fitted_level(t, level, theta);
    if (!(l.n > 0.0)) continue;
    for (int j = 0; j < k; ++j) {
      const double y = t.at(level, j);
      if (y > 0.0) fit.loglik += y * std::log(l.share[j]);
      for (int r = 0; r < k; ++r) {
        fit.score[r] += y * (l.d[j][r] - l.mean[r]);
        for (int s = 0; s < k; ++s) {
          fit.info[r][s] += l.n * l.share[j] * (l.d[j][r] - l.mean[r]) * (l.d[j][s] - l.mean[s]);
        }
      }
    }
  }
  return fit;
}

bool fit_levels(const CaseTable& t, double* theta) {
  const int k = t.codings;
  for (int r = 0; r < k; ++r) theta[r] = 0.0;
  LevelsFit current = evaluate(t, theta);
  for (int iteration = 0; iteration < kMaxAssociationIterations; ++iteration) {
    SymmetricSolve solve;
    if (!solve.factor(k, current.info)) return false;
    double step[kMaxSolveTerms];
    solve.solve(current.score, step);
    bool small = true;
    for (int r = 0; r < k; ++r) {
      if (!std::isfinite(step[r])) return false;
      if (std::fabs(step[r]) > kAssociationTolerance * std::fmax(1.0, std::fabs(theta[r]))) {
        small = false;
      }
    }
    double trial[kMaxSolveTerms];
    double scale = 1.0;
    LevelsFit next;
    for (int halving = 0;; ++halving) {
      for (int r = 0; r < k; ++r) trial[r] = theta[r] + scale * step[r];
      next = evaluate(t, trial);
      const bool uphill =
          next.loglik >= current.loglik - kLoglikSlack * (1.0 + std::fabs(current.loglik));
      if (std::isfinite(next.loglik) && (small || uphill)) break;
      if (halving == kMaxHalvings) return false;
      scale *= 0.5;
    }
    for (int r = 0; r < k; ++r) theta[r] = trial[r];
    current = next;
    if (small) return true;
  }
  return false;
}

bool levels_estimate(const DesignModel& model, const std::vector<double>& counts, double total,
                     EstimateInfluence& e) {
  CaseTable t;
  if (!gather(model, counts.data(), t)) return false;
  for (double& c : t.count) c /= total;
  double theta[kMaxSolveTerms];
  if (!fit_levels(t, theta)) return false;
  const int k = t.codings;
  const LevelsFit at_fit = evaluate(t, theta);
  SymmetricSolve solve;
  if (!solve.factor(k, at_fit.info)) return false;
  double unit[kMaxSolveTerms] = {};
  unit[k - 1] = 1.0;
  double a[kMaxSolveTerms];
  solve.solve(unit, a);
  const double q = a[k - 1];
  if (!(q > 0.0)) return false;
  // aᵀ(d - mu) at each place, each level's Var(aᵀd), and h = Σ n·E[(aᵀ(d - mu))²·(d - mu)].
  std::vector<double> centred(t.count.size(), 0.0);
  std::vector<double> level_variance(static_cast<std::size_t>(t.levels), 0.0);
  std::vector<Level> levels(static_cast<std::size_t>(t.levels));
  double h[kMaxSolveTerms] = {};
  for (int level = 0; level < t.levels; ++level) {
    const Level l = fitted_level(t, level, theta);
    levels[static_cast<std::size_t>(level)] = l;
    double variance = 0.0;
    for (int j = 0; j < k; ++j) {
      double c = 0.0;
      for (int r = 0; r < k; ++r) c += a[r] * (l.d[j][r] - l.mean[r]);
      centred[static_cast<std::size_t>(level * k + j)] = c;
      variance += l.share[j] * c * c;
      for (int r = 0; r < k; ++r) h[r] += l.n * l.share[j] * c * c * (l.d[j][r] - l.mean[r]);
    }
    level_variance[static_cast<std::size_t>(level)] = variance;
  }
  double kh[kMaxSolveTerms];
  solve.solve(h, kh);
  std::vector<double> estimate_at(t.count.size(), 0.0);
  std::vector<double> variance_at(t.count.size(), 0.0);
  for (int level = 0; level < t.levels; ++level) {
    const Level& l = levels[static_cast<std::size_t>(level)];
    for (int j = 0; j < k; ++j) {
      const auto at = static_cast<std::size_t>(level * k + j);
      double move = level_variance[static_cast<std::size_t>(level)];
      for (int r = 0; r < k; ++r) move += kh[r] * (l.d[j][r] - l.mean[r]);
      estimate_at[at] = centred[at];
      variance_at[at] = -move;
    }
  }
  e.estimate = theta[k - 1];
  e.variance = q / total;
  const auto cells = static_cast<std::size_t>(model.cells);
  e.estimate_cases.assign(cells, 0.0);
  e.variance_cases.assign(cells, 0.0);
  for (std::size_t m = 0; m < cells; ++m) {
    const auto at = static_cast<std::size_t>(t.place[m]);
    e.estimate_cases[m] = estimate_at[at] / total;
    e.variance_cases[m] = variance_at[at] / (total * total);
  }
  return true;
}

bool regression_estimate(const DesignModel& model, const std::vector<double>& counts, double total,
                         EstimateInfluence& e) {
  const Moments mo = moments_of(model, counts.data());
  if (!(mo.sxx > 0.0)) return false;
  const double b = mo.sxz / mo.sxx;
  const double residual = mo.szz - mo.sxz * mo.sxz / mo.sxx;
  if (!(residual > 0.0)) return false;
  const double sxx2 = mo.sxx * mo.sxx;
  e.estimate = b;
  e.variance = residual / mo.sxx / total;
  const auto cells = static_cast<std::size_t>(model.cells);
  e.estimate_cases.assign(cells, 0.0);
  e.variance_cases.assign(cells, 0.0);
  for (std::size_t m = 0; m < cells; ++m) {
    const double dx = model.cell[m].x - mo.xbar;
    const double dz = model.cell[m].z - mo.zbar;
    const double dsxx = dx * dx - mo.sxx;
    const double dszz = dz * dz - mo.szz;
    const double dsxz = dx * dz - mo.sxz;
    const double dq = dszz / mo.sxx - mo.szz * dsxx / sxx2 - 2.0 * mo.sxz * dsxz / sxx2 +
                      2.0 * mo.sxz * mo.sxz * dsxx / (sxx2 * mo.sxx);
    e.estimate_cases[m] = (dsxz - b * dsxx) / mo.sxx / total;
    e.variance_cases[m] = dq / (total * total);
  }
  return true;
}

bool finite(const EstimateInfluence& e) {
  if (!std::isfinite(e.estimate) || !std::isfinite(e.variance)) return false;
  for (const std::vector<double>* v :
       {&e.estimate_cases, &e.estimate_controls, &e.variance_cases, &e.variance_controls}) {
    for (double d : *v) {
      if (!std::isfinite(d)) return false;
    }
  }
  return true;
}

}  // namespace

bool association_estimate(const DesignModel& model, AssociationSample sample,
                          EstimateInfluence& estimate) {
  const UnitData data = unit_data(model);
  const auto cells = static_cast<std::size_t>(model.cells);
  std::vector<double> counts(cells);
  double total = 0.0;
  for (std::size_t m = 0; m < cells; ++m) {
    counts[m] = sample == AssociationSample::pooled ? data.cases[m] + data.ctl[m] : data.cases[m];
    total += counts[m];
  }
  if (!(total > 0.0)) return false;
  const bool computed = model.continuous ? regression_estimate(model, counts, total, estimate)
                                         : levels_estimate(model, counts, total, estimate);
  if (!computed) return false;
  // A pooled subject moves the table alike as a case or a control; a control is no part of
  // the cases'.
  estimate.estimate_controls.assign(cells, 0.0);
  estimate.variance_controls.assign(cells, 0.0);
  if (sample == AssociationSample::pooled) {
    estimate.estimate_controls = estimate.estimate_cases;
    estimate.variance_controls = estimate.variance_cases;
  }
  return finite(estimate);
}

}  // namespace gxeplan
