// The first-order spread of the tests' statistics at a fixed alternative: the influence of
// one case and one control of each cell on each statistic, from the implicit function
// theorem on the fits' score equations (see the header), and the delta method's variance
// over the two multinomials of cases and controls.
//
// At the alternative's own expected data the model with the interaction fits exactly, so
// its probabilities are the cells' shares of cases, y/(y + c), and its weights y·c/(y + c)
// per cell, formed without cancellation; the null models' probabilities come from their
// fitted linear predictors, each of pi and 1 - pi from exp(-|eta|) so that neither is a
// difference. Every sum runs over the cells in their order.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "engine/design/fixed_alternative.h"

#include <cmath>
#include <cstddef>

#include "engine/design/symmetric_solve.h"
#include "engine/portable_math.h"

namespace gxeplan {
namespace {

using Matrix = double[kMaxSolveTerms][kMaxSolveTerms];

// log(1 + exp(eta)) without overflow for large eta.
// The cells' count as an index of the cells' vectors.
std::size_t cells_of(const DesignModel& model) { return static_cast<std::size_t>(model.cells); }

// The fitted linear predictor of the model with the interaction, for cells that do not
// follow it exactly.
double alternative_predictor(const DesignModel& model, const DesignCell& cell) {
  return ((model.fit_alpha1 + model.betag * cell.x) + model.betae * cell.z) +
         model.betaint * (cell.x * cell.z);
}

// The null model's linear predictor at a cell: the fit's intercept and slopes.
double null_predictor(const RatioStatistic& fit, const DesignCell& cell) {
  return fit.beta[0] + fit.beta[1] * cell.x + fit.beta[2] * cell.z;
}

// The efficient covariate of the interaction under weights nw (n·pi·(1 - pi) per cell):
// g = x·z less its weighted projection on (1, x, z), and V = Σ nw·g², the information
// left to the interaction once the other three coefficients are fitted. The 3 × 3
// information is left factored in main, for the caller's own solves.
bool efficient_covariate(const DesignModel& model, const std::vector<double>& nw,
                         SymmetricSolve& main, std::vector<double>& g, double& information) {
  Matrix a = {};
  double coupling[3] = {};
  for (std::size_t m = 0; m < cells_of(model); ++m) {
    const double v[4] = {1.0, model.cell[m].x, model.cell[m].z, model.cell[m].x * model.cell[m].z};
    for (int r = 0; r < 3; ++r) {
      coupling[r] += nw[m] * v[r] * v[3];
      for (int s = 0; s < 3; ++s) a[r][s] += nw[m] * v[r] * v[s];
    }
  }
  if (!main.factor(3, a)) return false;
  double projection[3];
  main.solve(coupling, projection);
  information = 0.0;
  g.assign(nw.size(), 0.0);
  for (std::size_t m = 0; m < cells_of(model); ++m) {
    const double x = model.cell[m].x;
    const double z = model.cell[m].z;
    g[m] = x * z - ((projection[0] + projection[1] * x) + projection[2] * z);
    information += nw[m] * g[m] * g[m];
  }
  return std::isfinite(information) && information > 0.0;
}

// The probabilities of the model with the interaction at each cell: the fit's, for cells
// that do not follow it exactly (none are needed for those that do).
std::vector<LogisticPair> alternative_probabilities(const DesignModel& model,
                                                    const UnitData& data) {
  std::vector<LogisticPair> p;
  if (model.exact) return p;
  p.resize(data.cases.size());
  for (std::size_t m = 0; m < cells_of(model); ++m)
    p[m] = logistic_pair(alternative_predictor(model, model.cell[m]));
  return p;
}

bool finite_influence(const StatisticInfluence& influence) {
  if (!std::isfinite(influence.mean)) return false;
  for (std::size_t m = 0; m < influence.cases.size(); ++m) {
    if (!std::isfinite(influence.cases[m]) || !std::isfinite(influence.controls[m])) return false;
  }
  return true;
}

StatisticSpread spread_of(const DesignModel& model, bool computed,
                          const StatisticInfluence& influence) {
  StatisticSpread spread;
  if (!computed) return spread;
  spread.mean = influence.mean;
  spread.sd = influence_sd(model, influence);
  spread.computed = std::isfinite(spread.sd) && spread.sd > 0.0;
  return spread;
}

}  // namespace

UnitData unit_data(const DesignModel& model) {
  UnitData data;
  const auto cells = static_cast<std::size_t>(model.cells);
  data.cases.resize(cells);
  data.ctl.resize(cells);
  const double norm1 = std::exp(model.a1);
  for (std::size_t m = 0; m < cells; ++m) {
    data.cases[m] = model.cell[m].wcase1 * norm1 * model.fcase;
    data.ctl[m] = model.cell[m].share * (1.0 - model.fcase);
  }
  return data;
}

double influence_sd(const DesignModel& model, const StatisticInfluence& influence) {
  const auto cells = static_cast<std::size_t>(model.cells);
  if (influence.cases.size() != cells || influence.controls.size() != cells) return std::nan("");
  const UnitData data = unit_data(model);
  const std::vector<double>& cases = data.cases;
  const std::vector<double>& ctl = data.ctl;
  // fcase·Var_p1 is Σ y·(d - mean)² with y = fcase·p1 the cases at a total of one, the
  // mean over the cases' own total; the controls likewise.
  double total1 = 0.0, total0 = 0.0, sum1 = 0.0, sum0 = 0.0;
  for (std::size_t m = 0; m < cells_of(model); ++m) {
    total1 += cases[m];
    total0 += ctl[m];
    sum1 += cases[m] * influence.cases[m];
    sum0 += ctl[m] * influence.controls[m];
  }
  const double mean1 = sum1 / total1;
  const double mean0 = sum0 / total0;
  double variance = 0.0;
  for (std::size_t m = 0; m < cells_of(model); ++m) {
    const double d1 = influence.cases[m] - mean1;
    const double d0 = influence.controls[m] - mean0;
    variance += cases[m] * d1 * d1 + ctl[m] * d0 * d0;
  }
  return std::sqrt(variance);
}

bool wald_influence(const DesignModel& model, StatisticInfluence& influence) {
  const UnitData data = unit_data(model);
  const std::vector<double>& cases = data.cases;
  const std::vector<double>& ctl = data.ctl;
  // The fitted probabilities: the cells' shares of cases where the model fits them
  // exactly, the fit's otherwise (engine/design/design_model.h).
  const std::vector<LogisticPair> p = alternative_probabilities(model, data);
  std::vector<double> nw(cases.size());
  for (std::size_t m = 0; m < cells_of(model); ++m) {
    const double n = cases[m] + ctl[m];
    if (model.exact) {
      nw[m] = n > 0.0 ? cases[m] * ctl[m] / n : 0.0;
    } else {
      nw[m] = n * p[m].pi * p[m].rest;
    }
  }
  SymmetricSolve main;
  std::vector<double> g;
  double information = 0.0;
  if (!efficient_covariate(model, nw, main, g, information)) return false;
  // The full information J, and h = Σ n·w·(1 - 2·pi)·g²·v for the weights' move.
  Matrix j = {};
  double h[4] = {};
  for (std::size_t m = 0; m < cells_of(model); ++m) {
    const double v[4] = {1.0, model.cell[m].x, model.cell[m].z, model.cell[m].x * model.cell[m].z};
    const double n = cases[m] + ctl[m];
    double tilt = n > 0.0 ? (ctl[m] - cases[m]) / n : 0.0;  // 1 - 2·pi
    if (!model.exact) tilt = p[m].rest - p[m].pi;
    for (int r = 0; r < 4; ++r) {
      h[r] += nw[m] * tilt * g[m] * g[m] * v[r];
      for (int s = 0; s < 4; ++s) j[r][s] += nw[m] * v[r] * v[s];
    }
  }
  SymmetricSolve full;
  if (!full.factor(4, j)) return false;
  double k[4];
  full.solve(h, k);
  const double root = std::sqrt(information);
  const double beta = model.betaint;
  influence.mean = beta * root;
  influence.cases.assign(cases.size(), 0.0);
  influence.controls.assign(cases.size(), 0.0);
  for (std::size_t m = 0; m < cells_of(model); ++m) {
    const double x = model.cell[m].x;
    const double z = model.cell[m].z;
    const double n = cases[m] + ctl[m];
    double pi = n > 0.0 ? cases[m] / n : 0.0;
    double rest = n > 0.0 ? ctl[m] / n : 0.0;
    if (!model.exact) {
      pi = p[m].pi;
      rest = p[m].rest;
    }
    const double kv = ((k[0] + k[1] * x) + k[2] * z) + k[3] * (x * z);
    const double own = pi * rest * g[m] * g[m];
    // dV for one more case or control, and the statistic's move: beta·sqrt(V) with
    // d(beta) = g·r/V.
    const double case_info = own + rest * kv;
    const double control_info = own - pi * kv;
    influence.cases[m] = g[m] * rest / root + beta * case_info / (2.0 * root);
    influence.controls[m] = -g[m] * pi / root + beta * control_info / (2.0 * root);
  }
  return finite_influence(influence);
}

bool score_influence(const DesignModel& model, const RatioStatistic& null_fit,
                     StatisticInfluence& influence, bool score_alone) {
  if (!null_fit.fitted) return false;
  const UnitData data = unit_data(model);
  const std::vector<double>& cases = data.cases;
  const std::vector<double>& ctl = data.ctl;
  std::vector<double> nw(cases.size());
  std::vector<LogisticPair> p(cases.size());
  for (std::size_t m = 0; m < cells_of(model); ++m) {
    p[m] = logistic_pair(null_predictor(null_fit, model.cell[m]));
    nw[m] = (cases[m] + ctl[m]) * p[m].pi * p[m].rest;
  }
  SymmetricSolve main;
  std::vector<double> g;
  double information = 0.0;
  if (!efficient_covariate(model, nw, main, g, information)) return false;
  // The score in its projected form Σ g·(y·(1 - pi) - c·pi): the same as x·z's at an exact
  // fit, and free of the fit's last rounding in the other three scores.
  double score = 0.0;
  double h[3] = {};
  for (std::size_t m = 0; m < cells_of(model); ++m) {
    const double v[3] = {1.0, model.cell[m].x, model.cell[m].z};
    score += g[m] * (cases[m] * p[m].rest - ctl[m] * p[m].pi);
    const double tilt = p[m].rest - p[m].pi;
    for (int r = 0; r < 3; ++r) h[r] += nw[m] * tilt * g[m] * g[m] * v[r];
  }
  double k[3];
  main.solve(h, k);
  const double root = std::sqrt(information);
  influence.mean = score / root;
  influence.cases.assign(cases.size(), 0.0);
  influence.controls.assign(cases.size(), 0.0);
  const double drift = score_alone ? 0.0 : score / (2.0 * information * root);
  for (std::size_t m = 0; m < cells_of(model); ++m) {
    const double kv = (k[0] + k[1] * model.cell[m].x) + k[2] * model.cell[m].z;
    const double own = p[m].pi * p[m].rest * g[m] * g[m];
    influence.cases[m] = g[m] * p[m].rest / root - drift * (own + p[m].rest * kv);
    influence.controls[m] = -g[m] * p[m].pi / root - drift * (own - p[m].pi * kv);
  }
  return finite_influence(influence);
}

bool root_influence(const DesignModel& model, const RatioStatistic& fit, double sign,
                    StatisticInfluence& influence) {
  if (!fit.fitted || !(fit.per_subject > 0.0)) return false;
  const UnitData data = unit_data(model);
  const std::vector<double>& cases = data.cases;
  const std::vector<double>& ctl = data.ctl;
  const double root = std::sqrt(fit.per_subject);
  influence.mean = sign * root;
  influence.cases.assign(cases.size(), 0.0);
  influence.controls.assign(cases.size(), 0.0);
  for (std::size_t m = 0; m < cells_of(model); ++m) {
    const double n = cases[m] + ctl[m];
    const double eta = null_predictor(fit, model.cell[m]);
    // 2·log(pi/pi~) per case, 2·log((1 - pi)/(1 - pi~)) per control, over 2·sqrt(d); a cell
    // without cases (controls) takes no share of their variance.
    if (!model.exact) {
      // The alternative's own fit in place of the cells' shares: log pi - log pi~.
      const double fitted = alternative_predictor(model, model.cell[m]);
      influence.cases[m] = sign * (log1p_exp(-eta) - log1p_exp(-fitted)) / root;
      influence.controls[m] = sign * (log1p_exp(eta) - log1p_exp(fitted)) / root;
      continue;
    }
    influence.cases[m] =
        cases[m] > 0.0 ? sign * (std::log(cases[m] / n) + log1p_exp(-eta)) / root : 0.0;
    influence.controls[m] =
        ctl[m] > 0.0 ? sign * (std::log(ctl[m] / n) + log1p_exp(eta)) / root : 0.0;
  }
  return finite_influence(influence);
}

StatisticSpread wald_spread(const DesignModel& model) {
  StatisticInfluence influence;
  const bool computed = wald_influence(model, influence);
  return spread_of(model, computed, influence);
}

StatisticSpread score_spread(const DesignModel& model, const RatioStatistic& null_fit) {
  StatisticInfluence influence;
  const bool computed = score_influence(model, null_fit, influence);
  return spread_of(model, computed, influence);
}

StatisticSpread ratio_spread(const DesignModel& model, const RatioStatistic& null_fit) {
  if (model.betaint == 0.0) return {null_fit.fitted, 0.0, 1.0};
  // Cells that do not follow the model: at a deviance that is rounding the root has no
  // derivative, and the limit of its spread is the score's, whose root it is to first
  // order (at the null of a misspecified model, not 1).
  if (!model.exact && null_fit.fitted && null_fit.per_subject < kNullDeviance) {
    const StatisticSpread score = score_spread(model, null_fit);
    return {score.computed, 0.0, score.sd};
  }
  StatisticInfluence influence;
  const bool computed =
      root_influence(model, null_fit, model.betaint < 0.0 ? -1.0 : 1.0, influence);
  return spread_of(model, computed, influence);
}

StatisticSpread joint_spread(const DesignModel& model, const RatioStatistic& exposure_fit) {
  if (model.betag == 0.0 && model.betaint == 0.0) return {exposure_fit.fitted, 0.0, 1.0};
  if (!model.exact && exposure_fit.fitted && exposure_fit.per_subject < kNullDeviance) {
    return {true, 0.0, 1.0};
  }
  StatisticInfluence influence;
  const bool computed = root_influence(model, exposure_fit, 1.0, influence);
  return spread_of(model, computed, influence);
}

}  // namespace gxeplan
