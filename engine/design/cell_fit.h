#pragma once
// Maximum-likelihood fits of logistic models to the expected data of a model's cells: the
// limit, as the study grows, of the analyst's fit of the model to studies of the design.
// Where the cells follow the fitted model exactly (a design seen without error, fitted
// with the interaction) the fit gives the design's own coefficients; the cells of a design
// seen with error (engine/design/observed_model.h) or analysed with another coding do
// not, and the fit is then the limit of a misspecified model (White, Econometrica 50,
// 1982): the coefficients that minimise the Kullback-Leibler distance of the model from
// the cells' binomials.

#include "engine/design/design_model.h"

namespace gxeplan {

// The covariates of the models fitted to the cells.
enum class CellTerms {
  interaction,      // (1, x, z, x·z)
  codominant,       // (1, x1, x2, z, x1·z, x2·z), x1 = 1{g = 1} and x2 = 1{g = 2}
  codominant_main,  // (1, x1, x2, z): the codominant model without its interaction
};

inline constexpr int kMaxCellTerms = 6;

// The covariates of a cell under the terms, into v; returns their number.
int cell_covariates(CellTerms terms, const DesignCell& cell, double* v);

// No fit takes more Newton steps than this; from the design's own coefficients the fits
// converge in four to ten.
inline constexpr int kMaxCellFitIterations = 100;
// The fit stops when no coefficient moves by more than this, relative to its size
// (absolute below 1), as the fit of the null model does (engine/design/likelihood_ratio.h).
inline constexpr double kCellFitTolerance = 1e-12;

struct CellFit {
  bool fitted = false;  // converged, with a finite log likelihood
  int terms = 0;
  int iterations = 0;
  double beta[kMaxCellTerms] = {};
  double loglik = 0.0;  // at a total of one subject
};

// Newton-Raphson with step halving on the binomial log likelihood of the cases among the
// subjects of each cell, from start (the terms' number of values), for cases and ctl the
// cells' expected cases and controls (at any total: the coefficients do not depend on it).
CellFit fit_cells(const DesignModel& model, const double* cases, const double* ctl, CellTerms terms,
                  const double* start);

// The fitted linear predictor at a cell.
double fitted_predictor(const CellFit& fit, CellTerms terms, const DesignCell& cell);

}  // namespace gxeplan
