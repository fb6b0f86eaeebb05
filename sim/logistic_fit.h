#pragma once
// Maximum-likelihood fit of the four-parameter logistic model (intercept, genotype g,
// exposure score e = 0..k-1, product g·e) to grouped case-control counts.

#include <cstddef>

#include "sim/simulated_study.h"

namespace gxeplan {

// No fit takes more Newton steps than this.
inline constexpr int kMaxFitIterations = 50;
// A fit has converged when no coefficient moves by more than this, relative to the
// coefficient's size (absolute below 1).
inline constexpr double kFitTolerance = 1e-10;

enum class FitStatus {
  converged,  // the coefficients and varint hold the estimate
  separated,  // some cell has no case or no control: the estimate may not exist
  // No convergence within kMaxFitIterations, a singular information, or an iterate that
  // separates the data (the cases on one side of it, the controls on the other).
  not_converged,
  invalid_counts,  // levels outside 2..kMaxLevels, or a count negative or not finite
};

struct FitSummary {
  FitStatus status = FitStatus::not_converged;
  int iterations = 0;
  // Coefficients in covariate order; meaningful only when converged. For the model
  // without interaction betaint is 0; for the case-only model alpha and betae are the
  // intercept and the slope of the coding on the exposure; for the model of the exposure
  // alone betag and betaint are 0; for the model of the genotype alone betae and betaint.
  double alpha = 0.0;
  double betag = 0.0;
  double betae = 0.0;
  double betaint = 0.0;
  double coefficients[6] = {};
  // Element (4,4) of the inverse of the information at the estimate: the estimated
  // variance of betaint (0 for the other models).
  double varint = 0.0;
  // The estimated variance of the model's last coefficient: betaint, betae, or the
  // case-only slope.
  double last_variance = 0.0;
  double loglik = 0.0;  // the maximised log likelihood
};

// Fits the model to the counts of cells (j, i), i = 1..levels, by Newton-Raphson on the
// binomial likelihood of cases among the subjects of each cell, with step halving
// wherever a full step would lower the likelihood.
//
// For levels = 2 the model is saturated, and a table with a cell without cases or without
// controls is reported as separated and not fitted: that is exactly the condition under
// which the maximum does not exist. With more levels such a table is fitted; where the
// cell's emptiness separates the data, the fit does not converge. A table without such a
// cell always has a unique maximum, since the four covariate columns are independent.
//
// Data that some coefficients separate (every success at a positive linear predictor,
// every failure at a negative one) have no maximum, the likelihood rising towards 1 along
// them (Albert and Anderson, Biometrika 71, 1984, 1-10): a fit ends as not converged at
// the first iterate that separates them, rather than after kMaxFitIterations.
//
// The fit is the prospective one: for fixed numbers of cases and controls its slopes and
// their inverse information are the case-control estimates and variances (Prentice and
// Pyke, 1979); only the intercept carries the sampling fractions.
FitSummary fit_logistic(const GroupedCounts& counts, int levels);

// The data of a fit as records: covariates x and z, and the cases and controls that share
// them. A grouped table has one record per cell and is refused as separated when a cell
// has no case or no control; individual subjects have one record each (one case or one
// control), and a fit that does not converge on them is reported as such.
struct FitRecords {
  std::size_t count = 0;
  const double* x = nullptr;
  const double* z = nullptr;
  const double* cases = nullptr;
  const double* controls = nullptr;
  bool grouped = true;
  // The exposure is a measurement (a normal exposure's value), not a level: the case-only
  // analysis regresses it linearly (sim/case_only_fit.h).
  bool measured = false;
};

// The models a simulated study is fitted by.
enum class FitModel {
  interaction,     // (1, x, z, x·z): cases against controls
  no_interaction,  // (1, x, z)
  case_only,       // (1, z): among the cases, coding 1 against 0 (a two-level coding)
  exposure_only,   // (1, z): cases against controls, without the genotype (the joint test)
  // The codominant model of an additive coding's genotype x = 0, 1, 2 as two indicators,
  // x1 = 1{x = 1} and x2 = 1{x = 2}: (1, x1, x2, z, x1·z, x2·z), and without its two
  // interaction terms (1, x1, x2, z).
  codominant,
  codominant_main,
  genotype_only,  // (1, x): cases against controls, the genotype alone (a scan's screening)
};

// The fit of a model to records; the grouped table's fit above is this one of the model
// with the interaction on its cells, j outside and i inside. A saturated grouped table
// (four cells) with a cell without cases or controls is reported as separated; any other
// table is fitted, and data separated by the covariates end as not converged.
FitSummary fit_logistic(const FitRecords& records, FitModel model = FitModel::interaction);

// The score test of the interaction at the fit of the model without it: the score of
// betaint over the square root of the information left to it once the other three
// coefficients are fitted; standard normal without interaction. Not a number when that
// information is not positive.
double interaction_score(const FitRecords& records, const FitSummary& null_fit);

// The 2-df tests of the codominant model's two interaction terms: the Wald statistic
// b'·((J⁻¹)_II)⁻¹·b at the fit of FitModel::codominant, and the score statistic
// U'·E⁻¹·U at the fit of FitModel::codominant_main, U the two terms' score and E the
// information left to them (the Schur complement of the main terms' block). Chi-square
// with 2 degrees of freedom without interaction; not a number when the information is
// singular or the fit did not converge.
double codominant_wald(const FitRecords& records, const FitSummary& fit);
double codominant_score(const FitRecords& records, const FitSummary& main_fit);

}  // namespace gxeplan
