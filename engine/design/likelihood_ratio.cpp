// The expected likelihood-ratio statistic: Newton-Raphson for the null model on the
// alternative's expected shares, then the deviance. The model without the interaction
// is fitted in the operations and order it always was, so its statistic keeps its bits.
// For cells that the model with the interaction does not fit exactly (a design seen with
// error), the statistic is the gain from the null fit to that model's fit.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "engine/design/likelihood_ratio.h"

#include <cmath>

#include "engine/portable_math.h"

namespace gxeplan {
namespace {

struct Fit {
  double loglik = 0.0;
  double score[3] = {};
  double info[3][3] = {};
};

// Halving a step this often shrinks it by 2^-30; a likelihood that still falls is lost
// to rounding, not to the step.
constexpr int kMaxHalvings = 30;
// A trial point is accepted unless it lowers the log likelihood by more than this,
// relative to its size: near the maximum the changes are rounding noise.
constexpr double kLoglikSlack = 1e-14;

// The covariates of the fitted model in its k = 3 (1, x, z) or k = 2 (1, z) or (1, x)
// places.
int terms_of(RatioModel fitted) { return fitted == RatioModel::no_interaction ? 3 : 2; }

// The second covariate of a model of two: the genotype's coding or the exposure.
double second_of(RatioModel fitted, const DesignCell& cell) {
  return fitted == RatioModel::genotype_only ? cell.x : cell.z;
}

Fit evaluate(const DesignModel& model, RatioModel fitted, const double* cases, const double* ctl,
             const double* beta) {
  Fit fit;
  const int k = terms_of(fitted);
  for (int m = 0; m < model.cells; ++m) {
    const double x = model.cell[m].x;
    const double z = model.cell[m].z;
    const double w = second_of(fitted, model.cell[m]);
    const double v[3] = {1.0, k == 3 ? x : w, k == 3 ? z : 0.0};
    const double eta = k == 3 ? beta[0] + beta[1] * v[1] + beta[2] * v[2] : beta[0] + beta[1] * w;
    const double y = cases[m];
    const double n = y + ctl[m];
    if (n == 0.0) continue;
    const double pi = 1.0 / (1.0 + std::exp(-eta));
    const double one_minus_pi = 1.0 / (1.0 + std::exp(eta));
    fit.loglik += y * eta - n * log1p_exp(eta);
    const double residual = y * one_minus_pi - ctl[m] * pi;
    const double weight = n * pi * one_minus_pi;
    for (int r = 0; r < k; ++r) {
      fit.score[r] += v[r] * residual;
      for (int s = 0; s < k; ++s) fit.info[r][s] += weight * v[r] * v[s];
    }
  }
  return fit;
}

// Solves info·step = score in the leading k places by Gaussian elimination with partial
// pivoting; false when the information is singular.
bool solve(int k, const double (&info)[3][3], const double (&score)[3], double (&step)[3]) {
  double a[3][4];
  for (int r = 0; r < k; ++r) {
    for (int s = 0; s < k; ++s) a[r][s] = info[r][s];
    a[r][k] = score[r];
  }
  for (int col = 0; col < k; ++col) {
    int pivot = col;
    for (int r = col + 1; r < k; ++r) {
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    }
    if (!(std::fabs(a[pivot][col]) > 0.0)) return false;
    if (pivot != col) {
      for (int s = 0; s <= k; ++s) std::swap(a[col][s], a[pivot][s]);
    }
    for (int r = col + 1; r < k; ++r) {
      const double f = a[r][col] / a[col][col];
      for (int s = col; s <= k; ++s) a[r][s] -= f * a[col][s];
    }
  }
  for (int r = k - 1; r >= 0; --r) {
    double v = a[r][k];
    for (int s = r + 1; s < k; ++s) v -= a[r][s] * step[s];
    step[r] = v / a[r][r];
  }
  for (int r = 0; r < k; ++r) {
    if (!std::isfinite(step[r])) return false;
  }
  return true;
}

// y·log(y/mu) with 0·log(0) = 0.
double kl_term(double y, double mu) { return y > 0.0 ? y * std::log(y / mu) : 0.0; }

// Twice the gain in log likelihood from the null model's fit (beta, as the result holds
// it) to the fit of the model with the interaction, for cells that follow neither: with d
// = eta - eta~ the difference of the fitted predictors, a case adds log(pi/pi~) =
// log1p((1 - pi)·expm1(d)) and a control log((1 - pi)/(1 - pi~)) = log1p(pi·expm1(-d)),
// each without cancellation, so that a statistic near 0 keeps its digits (the terms of
// order d cancel over the cells by the fit's score equations, leaving order d²).
double misspecified_statistic(const DesignModel& model, const double* cases, const double* ctl,
                              const double* beta) {
  double gain = 0.0;
  for (int m = 0; m < model.cells; ++m) {
    const DesignCell& cell = model.cell[m];
    const double fitted = ((model.fit_alpha1 + model.betag * cell.x) + model.betae * cell.z) +
                          model.betaint * (cell.x * cell.z);
    const double null_eta = beta[0] + beta[1] * cell.x + beta[2] * cell.z;
    const double d = fitted - null_eta;
    const double pi = 1.0 / (1.0 + std::exp(-fitted));
    const double rest = 1.0 / (1.0 + std::exp(fitted));
    gain += cases[m] * log1p_portable(rest * expm1_portable(d)) +
            ctl[m] * log1p_portable(pi * expm1_portable(-d));
  }
  // Rounding can leave the gain of a model that fits no better a hair below 0.
  return std::fmax(2.0 * gain, 0.0);
}

}  // namespace

RatioStatistic likelihood_ratio(const DesignModel& model, RatioModel fitted) {
  RatioStatistic result;
  const int k = terms_of(fitted);
  double cases[kMaxDesignCells];
  double ctl[kMaxDesignCells];
  const double norm1 = std::exp(model.a1);
  for (int m = 0; m < model.cells; ++m) {
    cases[m] = model.cell[m].wcase1 * norm1 * model.fcase;
    ctl[m] = model.cell[m].share * (1.0 - model.fcase);
  }
  // The start: the alternative's intercept (from its reference cell) and main effects.
  const int r = model.reference;
  double beta[3] = {std::log(cases[r] / ctl[r]), model.betag, model.betae};
  if (fitted == RatioModel::exposure_only) beta[1] = model.betae;
  Fit current = evaluate(model, fitted, cases, ctl, beta);
  if (!std::isfinite(current.loglik)) return result;
  for (int iteration = 1; iteration <= kMaxRatioFitIterations; ++iteration) {
    result.iterations = iteration;
    double step[3];
    if (!solve(k, current.info, current.score, step)) return result;
    bool small = true;
    for (int t = 0; t < k; ++t) {
      if (std::fabs(step[t]) > kRatioFitTolerance * std::fmax(1.0, std::fabs(beta[t]))) {
        small = false;
      }
    }
    double scale = 1.0;
    double trial[3];
    Fit next;
    for (int halving = 0;; ++halving) {
      for (int t = 0; t < k; ++t) trial[t] = beta[t] + scale * step[t];
      next = evaluate(model, fitted, cases, ctl, trial);
      const bool uphill =
          next.loglik >= current.loglik - kLoglikSlack * (1.0 + std::fabs(current.loglik));
      if (std::isfinite(next.loglik) && (small || uphill)) break;
      if (halving == kMaxHalvings) return result;
      scale *= 0.5;
    }
    for (int t = 0; t < k; ++t) beta[t] = trial[t];
    current = next;
    if (small) break;
    if (iteration == kMaxRatioFitIterations) return result;
  }
  result.beta[0] = beta[0];
  result.beta[1] = k == 3 || fitted == RatioModel::genotype_only ? beta[1] : 0.0;
  result.beta[2] = k == 3 ? beta[2] : fitted == RatioModel::exposure_only ? beta[1] : 0.0;
  if (!model.exact) {
    result.per_subject = misspecified_statistic(model, cases, ctl, result.beta);
    result.fitted = std::isfinite(result.per_subject);
    return result;
  }
  // The deviance: the alternative's fitted counts are its expected counts themselves.
  double deviance = 0.0;
  for (int m = 0; m < model.cells; ++m) {
    const double n = cases[m] + ctl[m];
    if (n == 0.0) continue;
    const double eta = k == 3 ? beta[0] + beta[1] * model.cell[m].x + beta[2] * model.cell[m].z
                              : beta[0] + beta[1] * second_of(fitted, model.cell[m]);
    const double fitted_cases = n / (1.0 + std::exp(-eta));
    const double fitted_ctl = n / (1.0 + std::exp(eta));
    deviance += kl_term(cases[m], fitted_cases) + kl_term(ctl[m], fitted_ctl);
  }
  result.per_subject = 2.0 * deviance;
  // Rounding can leave a statistic of a model without interaction a hair below 0.
  if (result.per_subject < 0.0) result.per_subject = 0.0;
  result.fitted = std::isfinite(result.per_subject);
  return result;
}

}  // namespace gxeplan
