// Newton-Raphson for the logistic models of the cells' expected data, with a Cholesky solve
// of the information (engine/design/symmetric_solve.h) and step halving wherever a full
// step would lower the likelihood. The log likelihood is concave, so that the fit reaches
// its maximum from any start where the information is regular.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "engine/design/cell_fit.h"

#include <cmath>

#include "engine/design/symmetric_solve.h"
#include "engine/portable_math.h"

namespace gxeplan {
namespace {

static_assert(kMaxCellTerms <= kMaxSolveTerms);

// Halving a step this often shrinks it by 2^-30; a likelihood that still falls is lost to
// rounding, not to the step.
constexpr int kMaxHalvings = 30;
// A trial point is accepted unless it lowers the log likelihood by more than this,
// relative to its size: near the maximum the changes are rounding noise.
constexpr double kLoglikSlack = 1e-14;

struct Evaluation {
  double loglik = 0.0;
  double score[kMaxCellTerms] = {};
  double info[kMaxSolveTerms][kMaxSolveTerms] = {};
};

Evaluation evaluate(const DesignModel& model, const double* cases, const double* ctl,
                    CellTerms terms, int k, const double* beta) {
  Evaluation ev;
  for (int m = 0; m < model.cells; ++m) {
    const double n = cases[m] + ctl[m];
    if (n == 0.0) continue;
    double v[kMaxCellTerms];
    cell_covariates(terms, model.cell[m], v);
    double eta = 0.0;
    for (int r = 0; r < k; ++r) eta += beta[r] * v[r];
    const auto [pi, rest, e] = logistic_pair(eta);
    ev.loglik += cases[m] * eta - n * log1p_exp(eta);
    const double residual = cases[m] * rest - ctl[m] * pi;
    const double weight = n * pi * rest;
    for (int r = 0; r < k; ++r) {
      ev.score[r] += v[r] * residual;
      for (int s = 0; s < k; ++s) ev.info[r][s] += weight * v[r] * v[s];
    }
  }
  return ev;
}

}  // namespace

int cell_covariates(CellTerms terms, const DesignCell& cell, double* v) {
  const double z = cell.z;
  switch (terms) {
    case CellTerms::interaction:
      v[0] = 1.0;
      v[1] = cell.x;
      v[2] = z;
      v[3] = cell.x * z;
      return 4;
    case CellTerms::codominant:
    case CellTerms::codominant_main: {
      const double x1 = cell.genotype == 1 ? 1.0 : 0.0;
      const double x2 = cell.genotype == 2 ? 1.0 : 0.0;
      v[0] = 1.0;
      v[1] = x1;
      v[2] = x2;
      v[3] = z;
      if (terms == CellTerms::codominant_main) return 4;
      v[4] = x1 * z;
      v[5] = x2 * z;
      return 6;
    }
  }
  return 0;
}

double fitted_predictor(const CellFit& fit, CellTerms terms, const DesignCell& cell) {
  double v[kMaxCellTerms];
  const int k = cell_covariates(terms, cell, v);
  double eta = 0.0;
  for (int r = 0; r < k; ++r) eta += fit.beta[r] * v[r];
  return eta;
}

CellFit fit_cells(const DesignModel& model, const double* cases, const double* ctl, CellTerms terms,
                  const double* start) {
  CellFit fit;
  if (model.cells < 1) return fit;
  double v[kMaxCellTerms];
  const int k = cell_covariates(terms, model.cell[0], v);
  fit.terms = k;
  double beta[kMaxCellTerms] = {};
  for (int r = 0; r < k; ++r) beta[r] = start[r];
  Evaluation current = evaluate(model, cases, ctl, terms, k, beta);
  if (!std::isfinite(current.loglik)) return fit;
  for (int iteration = 1; iteration <= kMaxCellFitIterations; ++iteration) {
    fit.iterations = iteration;
    SymmetricSolve solve;
    if (!solve.factor(k, current.info)) return fit;
    double step[kMaxCellTerms] = {};
    solve.solve(current.score, step);
    bool small = true;
    for (int r = 0; r < k; ++r) {
      if (!std::isfinite(step[r])) return fit;
      if (std::fabs(step[r]) > kCellFitTolerance * std::fmax(1.0, std::fabs(beta[r]))) {
        small = false;
      }
    }
    double scale = 1.0;
    double trial[kMaxCellTerms] = {};
    Evaluation next;
    for (int halving = 0;; ++halving) {
      for (int r = 0; r < k; ++r) trial[r] = beta[r] + scale * step[r];
      next = evaluate(model, cases, ctl, terms, k, trial);
      const bool uphill =
          next.loglik >= current.loglik - kLoglikSlack * (1.0 + std::fabs(current.loglik));
      if (std::isfinite(next.loglik) && (small || uphill)) break;
      if (halving == kMaxHalvings) return fit;
      scale *= 0.5;
    }
    for (int r = 0; r < k; ++r) beta[r] = trial[r];
    current = next;
    if (small) {
      for (int r = 0; r < k; ++r) fit.beta[r] = beta[r];
      fit.loglik = current.loglik;
      fit.fitted = true;
      return fit;
    }
  }
  return fit;
}

}  // namespace gxeplan
