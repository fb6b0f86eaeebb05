// The 2-df tests of the codominant model's two interaction terms (see the header): the
// fits of the two models to the cells' expected data, the statistics, and their roots'
// influences, over the cells in their order.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "engine/design/two_terms.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/design/cell_fit.h"
#include "engine/design/symmetric_solve.h"
#include "engine/portable_math.h"

namespace gxeplan {
namespace {

using Matrix = double[kMaxSolveTerms][kMaxSolveTerms];

constexpr int kMain = 4;   // 1, x1, x2, z
constexpr int kTerms = 6;  // and x1·z, x2·z

std::size_t cells_of(const DesignModel& model) { return static_cast<std::size_t>(model.cells); }

// The two fits and the cells' probabilities under each.
struct Fits {
  UnitData data;
  CellFit full;
  CellFit main;
  std::vector<LogisticPair> p_full;
  std::vector<LogisticPair> p_main;
  std::vector<double> eta_full;
  std::vector<double> eta_main;
};

bool fit_both(const DesignModel& model, Fits& f) {
  f.data = unit_data(model);
  const auto r = static_cast<std::size_t>(model.reference);
  const double alpha = std::log(f.data.cases[r] / f.data.ctl[r]);
  // Starts from the model of one term: x1 and x2 carry the first genotypes' effects.
  const double x1 = model.coding[1];
  const double x2 = model.coding[2];
  const double full_start[kTerms] = {alpha,       model.betag * x1,   model.betag * x2,
                                     model.betae, model.betaint * x1, model.betaint * x2};
  const double main_start[kMain] = {alpha, model.betag * x1, model.betag * x2, model.betae};
  f.full =
      fit_cells(model, f.data.cases.data(), f.data.ctl.data(), CellTerms::codominant, full_start);
  f.main = fit_cells(model, f.data.cases.data(), f.data.ctl.data(), CellTerms::codominant_main,
                     main_start);
  if (!f.full.fitted || !f.main.fitted) return false;
  const std::size_t cells = cells_of(model);
  f.p_full.resize(cells);
  f.p_main.resize(cells);
  f.eta_full.resize(cells);
  f.eta_main.resize(cells);
  for (std::size_t m = 0; m < cells; ++m) {
    f.eta_full[m] = fitted_predictor(f.full, CellTerms::codominant, model.cell[m]);
    f.eta_main[m] = fitted_predictor(f.main, CellTerms::codominant_main, model.cell[m]);
    f.p_full[m] = logistic_pair(f.eta_full[m]);
    f.p_main[m] = logistic_pair(f.eta_main[m]);
  }
  return true;
}

// The efficient covariates G of the interaction terms under the weights nw, and the
// information left to them, E = Σ nw·G·G'; the main covariates' information is left
// factored in main.
bool efficient_covariates(const DesignModel& model, const std::vector<double>& nw,
                          SymmetricSolve& main, std::vector<double>& g1, std::vector<double>& g2,
                          double (&e)[2][2]) {
  Matrix a = {};
  double coupling[2][kMain] = {};
  for (std::size_t m = 0; m < cells_of(model); ++m) {
    double v[kTerms];
    cell_covariates(CellTerms::codominant, model.cell[m], v);
    for (int r = 0; r < kMain; ++r) {
      coupling[0][r] += nw[m] * v[r] * v[4];
      coupling[1][r] += nw[m] * v[r] * v[5];
      for (int s = 0; s < kMain; ++s) a[r][s] += nw[m] * v[r] * v[s];
    }
  }
  if (!main.factor(kMain, a)) return false;
  double projection[2][kMain];
  main.solve(coupling[0], projection[0]);
  main.solve(coupling[1], projection[1]);
  g1.assign(nw.size(), 0.0);
  g2.assign(nw.size(), 0.0);
  e[0][0] = e[0][1] = e[1][0] = e[1][1] = 0.0;
  for (std::size_t m = 0; m < cells_of(model); ++m) {
    double v[kTerms];
    cell_covariates(CellTerms::codominant, model.cell[m], v);
    double p1 = 0.0;
    double p2 = 0.0;
    for (int r = 0; r < kMain; ++r) {
      p1 += projection[0][r] * v[r];
      p2 += projection[1][r] * v[r];
    }
    g1[m] = v[4] - p1;
    g2[m] = v[5] - p2;
    e[0][0] += nw[m] * g1[m] * g1[m];
    e[0][1] += nw[m] * g1[m] * g2[m];
    e[1][1] += nw[m] * g2[m] * g2[m];
  }
  e[1][0] = e[0][1];
  const double det = e[0][0] * e[1][1] - e[0][1] * e[1][0];
  return std::isfinite(det) && det > 0.0;
}

bool finite(const StatisticInfluence& influence) {
  if (!std::isfinite(influence.mean)) return false;
  for (std::size_t m = 0; m < influence.cases.size(); ++m) {
    if (!std::isfinite(influence.cases[m]) || !std::isfinite(influence.controls[m])) return false;
  }
  return true;
}

// The influence of a 1-df statistic in the direction u = d'·G (the header's forms): with
// own = pi·(1 - pi)·u² and kv = k'·v, one more case adds u·(1 - pi)·c1 + (own + (1 - pi)·
// kv)·c2 and a control -u·pi·c1 + (own - pi·kv)·c2. k solves with the information of the
// terms the statistic's fit moves (all six at the alternative, the main four at the null).
void directional_influence(const DesignModel& model, const std::vector<double>& nw,
                           const std::vector<LogisticPair>& p, const std::vector<double>& u,
                           int moved, double c1, double c2, StatisticInfluence& influence,
                           bool& computed) {
  Matrix j = {};
  double h[kTerms] = {};
  for (std::size_t m = 0; m < cells_of(model); ++m) {
    double v[kTerms];
    cell_covariates(CellTerms::codominant, model.cell[m], v);
    const double tilt = p[m].rest - p[m].pi;
    for (int r = 0; r < moved; ++r) {
      h[r] += nw[m] * tilt * u[m] * u[m] * v[r];
      for (int s = 0; s < moved; ++s) j[r][s] += nw[m] * v[r] * v[s];
    }
  }
  SymmetricSolve solve;
  computed = solve.factor(moved, j);
  if (!computed) return;
  double k[kTerms] = {};
  solve.solve(h, k);
  influence.cases.assign(cells_of(model), 0.0);
  influence.controls.assign(cells_of(model), 0.0);
  for (std::size_t m = 0; m < cells_of(model); ++m) {
    double v[kTerms];
    cell_covariates(CellTerms::codominant, model.cell[m], v);
    double kv = 0.0;
    for (int r = 0; r < moved; ++r) kv += k[r] * v[r];
    const double own = p[m].pi * p[m].rest * u[m] * u[m];
    influence.cases[m] = u[m] * p[m].rest * c1 + (own + p[m].rest * kv) * c2;
    influence.controls[m] = -u[m] * p[m].pi * c1 + (own - p[m].pi * kv) * c2;
  }
}

std::vector<double> weights(const UnitData& data, const std::vector<LogisticPair>& p) {
  std::vector<double> nw(p.size());
  for (std::size_t m = 0; m < p.size(); ++m) {
    nw[m] = (data.cases[m] + data.ctl[m]) * p[m].pi * p[m].rest;
  }
  return nw;
}

bool wald_influence(const DesignModel& model, const Fits& f, StatisticInfluence& influence) {
  const std::vector<double> nw = weights(f.data, f.p_full);
  SymmetricSolve main;
  std::vector<double> g1, g2;
  double e[2][2];
  if (!efficient_covariates(model, nw, main, g1, g2, e)) return false;
  const double b1 = f.full.beta[4];
  const double b2 = f.full.beta[5];
  std::vector<double> u(g1.size());
  double t = 0.0;
  for (std::size_t m = 0; m < u.size(); ++m) {
    u[m] = b1 * g1[m] + b2 * g2[m];
    t += nw[m] * u[m] * u[m];
  }
  if (!(t > 0.0)) return false;
  const double root = std::sqrt(t);
  influence.mean = root;
  bool computed = false;
  // d(root) = (2·u·r + w·u² + r·kv)/(2·root).
  directional_influence(model, nw, f.p_full, u, kTerms, 1.0 / root, 1.0 / (2.0 * root), influence,
                        computed);
  return computed && finite(influence);
}

bool score_influence(const DesignModel& model, const Fits& f, StatisticInfluence& influence) {
  const std::vector<double> nw = weights(f.data, f.p_main);
  SymmetricSolve main;
  std::vector<double> g1, g2;
  double e[2][2];
  if (!efficient_covariates(model, nw, main, g1, g2, e)) return false;
  // The projected scores, free of the fit's last rounding in the main ones.
  double u1 = 0.0;
  double u2 = 0.0;
  for (std::size_t m = 0; m < g1.size(); ++m) {
    const double residual = f.data.cases[m] * f.p_main[m].rest - f.data.ctl[m] * f.p_main[m].pi;
    u1 += g1[m] * residual;
    u2 += g2[m] * residual;
  }
  const double det = e[0][0] * e[1][1] - e[0][1] * e[1][0];
  const double a1 = (e[1][1] * u1 - e[0][1] * u2) / det;
  const double a2 = (e[0][0] * u2 - e[1][0] * u1) / det;
  const double s = a1 * u1 + a2 * u2;
  if (!(s > 0.0)) return false;
  const double root = std::sqrt(s);
  std::vector<double> u(g1.size());
  for (std::size_t m = 0; m < u.size(); ++m) u[m] = a1 * g1[m] + a2 * g2[m];
  influence.mean = root;
  bool computed = false;
  // d(root) = (2·u·r - (w·u² + r·kv))/(2·root): the score's move less its information's.
  directional_influence(model, nw, f.p_main, u, kMain, 1.0 / root, -1.0 / (2.0 * root), influence,
                        computed);
  return computed && finite(influence);
}

bool ratio_influence(const DesignModel& model, const Fits& f, StatisticInfluence& influence) {
  // 2·Σ y·log(pi/pi~) + c·log((1 - pi)/(1 - pi~)) without cancellation, as
  // engine/design/likelihood_ratio.cpp forms it for cells the model does not fit.
  double gain = 0.0;
  for (std::size_t m = 0; m < cells_of(model); ++m) {
    const double d = f.eta_full[m] - f.eta_main[m];
    gain += f.data.cases[m] * log1p_portable(f.p_full[m].rest * expm1_portable(d)) +
            f.data.ctl[m] * log1p_portable(f.p_full[m].pi * expm1_portable(-d));
  }
  const double statistic = 2.0 * gain;
  if (!(statistic > 0.0)) return false;
  const double root = std::sqrt(statistic);
  influence.mean = root;
  influence.cases.assign(cells_of(model), 0.0);
  influence.controls.assign(cells_of(model), 0.0);
  for (std::size_t m = 0; m < cells_of(model); ++m) {
    influence.cases[m] = (log1p_exp(-f.eta_main[m]) - log1p_exp(-f.eta_full[m])) / root;
    influence.controls[m] = (log1p_exp(f.eta_main[m]) - log1p_exp(f.eta_full[m])) / root;
  }
  return finite(influence);
}

// The likelihood-ratio statistic per subject, for the check of the null.
double ratio_statistic(const DesignModel& model, const Fits& f) {
  double gain = 0.0;
  for (std::size_t m = 0; m < cells_of(model); ++m) {
    const double d = f.eta_full[m] - f.eta_main[m];
    gain += f.data.cases[m] * log1p_portable(f.p_full[m].rest * expm1_portable(d)) +
            f.data.ctl[m] * log1p_portable(f.p_full[m].pi * expm1_portable(-d));
  }
  return 2.0 * gain;
}

}  // namespace

StatisticSpread two_terms_spread(const DesignModel& model, TwoTermsTest test) {
  StatisticSpread spread;
  if (model.genotypes != 3) return spread;
  Fits f;
  if (!fit_both(model, f)) return spread;
  // At the null the roots have no derivative: the statistic and its spread's limit.
  if (ratio_statistic(model, f) < kNullDeviance) return {true, 0.0, 1.0};
  StatisticInfluence influence;
  bool computed = false;
  switch (test) {
    case TwoTermsTest::wald:
      computed = wald_influence(model, f, influence);
      break;
    case TwoTermsTest::score:
      computed = score_influence(model, f, influence);
      break;
    case TwoTermsTest::lrt:
      computed = ratio_influence(model, f, influence);
      break;
  }
  if (!computed) return spread;
  spread.mean = influence.mean;
  spread.sd = influence_sd(model, influence);
  spread.computed = std::isfinite(spread.sd) && spread.sd > 0.0;
  return spread;
}

}  // namespace gxeplan
