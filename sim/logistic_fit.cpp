// Newton-Raphson for the logistic models of a simulated study, with a Cholesky solve of
// the information: the model with the interaction (1, x, z, x·z), the model without it
// (1, x, z), the model of the exposure alone (1, z), and the case-only model of the coding
// on the exposure among the cases (1, z).

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "sim/logistic_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/portable_math.h"

namespace gxeplan {
namespace {

// Halving a step this often shrinks it by 2^-30 ≈ 1e-9; a likelihood that still falls
// then is lost to rounding, not to the step.
constexpr int kMaxHalvings = 30;
// A trial point is accepted unless it lowers the log likelihood by more than this,
// relative to its size: near the maximum the changes are rounding noise.
constexpr double kLoglikSlack = 1e-12;
// A Cholesky pivot at or below this share of its diagonal element means the
// information is singular to working precision.
constexpr double kPivotFloor = 1e-13;

// The codominant model has six coefficients.
constexpr int kMaxTerms = 6;
using Vector = double[kMaxTerms];
using Matrix = double[kMaxTerms][kMaxTerms];

int terms_of(FitModel model) {
  switch (model) {
    case FitModel::interaction:
      return 4;
    case FitModel::no_interaction:
      return 3;
    case FitModel::case_only:
    case FitModel::exposure_only:
    case FitModel::genotype_only:
      return 2;
    case FitModel::codominant:
      return 6;
    case FitModel::codominant_main:
      return 4;
  }
  return 4;
}

struct Evaluation {
  double loglik = 0.0;
  Vector score = {};
  Matrix info = {};
  // Every record's successes at eta > 0 and its failures at eta < 0: the point separates
  // the data, so that the likelihood has no maximum (see fit_logistic).
  bool separates = true;
};

// One record as the model sees it: its covariates, and its successes and failures (the
// cases and controls; for the case-only model, the cases with coding 1 and with 0).
struct Binomial {
  double v[kMaxTerms];
  double y;
  double f;
};

Binomial binomial_of(const FitRecords& records, std::size_t m, FitModel model) {
  const double x = records.x[m];
  const double z = records.z[m];
  switch (model) {
    case FitModel::interaction:
      return {{1.0, x, z, x * z}, records.cases[m], records.controls[m]};
    case FitModel::no_interaction:
      return {{1.0, x, z, 0.0}, records.cases[m], records.controls[m]};
    case FitModel::exposure_only:
      return {{1.0, z, 0.0, 0.0}, records.cases[m], records.controls[m]};
    case FitModel::codominant:
    case FitModel::codominant_main: {
      // The additive coding's genotype, as two indicators.
      const double x1 = x == 1.0 ? 1.0 : 0.0;
      const double x2 = x == 2.0 ? 1.0 : 0.0;
      return {{1.0, x1, x2, z, x1 * z, x2 * z}, records.cases[m], records.controls[m]};
    }
    case FitModel::genotype_only:
      return {{1.0, x, 0.0, 0.0}, records.cases[m], records.controls[m]};
    case FitModel::case_only:
      break;
  }
  return {{1.0, z, 0.0, 0.0}, x == 1.0 ? records.cases[m] : 0.0, x == 1.0 ? 0.0 : records.cases[m]};
}

// Records in order; a grouped table's cells are records with j outside and i inside.
Evaluation evaluate(const FitRecords& records, FitModel model, int k, const Vector& beta) {
  Evaluation ev;
  for (std::size_t m = 0; m < records.count; ++m) {
    const Binomial b = binomial_of(records, m, model);
    const double n = b.y + b.f;
    if (n == 0.0) continue;
    double eta = 0.0;
    for (int r = 0; r < k; ++r) eta += beta[r] * b.v[r];
    if ((b.y > 0.0 && !(eta > 0.0)) || (b.f > 0.0 && !(eta < 0.0))) ev.separates = false;
    const auto [pi, one_minus_pi, e] = logistic_pair(eta);
    ev.loglik += b.y * eta - n * (std::fmax(eta, 0.0) + log1p_portable(e));
    const double residual = b.y * one_minus_pi - b.f * pi;
    const double weight = n * pi * one_minus_pi;
    for (int r = 0; r < k; ++r) {
      ev.score[r] += b.v[r] * residual;
      for (int s = 0; s <= r; ++s) ev.info[r][s] += weight * b.v[r] * b.v[s];
    }
  }
  // The information is symmetric: its upper triangle from the lower one.
  for (int r = 0; r < k; ++r) {
    for (int s = r + 1; s < k; ++s) ev.info[r][s] = ev.info[s][r];
  }
  return ev;
}

bool all_finite(const Evaluation& ev, int k) {
  if (!std::isfinite(ev.loglik)) return false;
  for (int r = 0; r < k; ++r) {
    if (!std::isfinite(ev.score[r])) return false;
    for (int s = 0; s < k; ++s) {
      if (!std::isfinite(ev.info[r][s])) return false;
    }
  }
  return true;
}

// Lower factor l with l·lᵀ = a (the leading k × k block); false when a is not positive
// definite to working precision.
bool cholesky(const Matrix& a, int k, Matrix& l) {
  for (int r = 0; r < kMaxTerms; ++r) {
    for (int s = 0; s < kMaxTerms; ++s) l[r][s] = 0.0;
  }
  for (int s = 0; s < k; ++s) {
    double pivot = a[s][s];
    for (int t = 0; t < s; ++t) pivot -= l[s][t] * l[s][t];
    if (!(pivot > kPivotFloor * a[s][s])) return false;
    l[s][s] = std::sqrt(pivot);
    for (int r = s + 1; r < k; ++r) {
      double v = a[r][s];
      for (int t = 0; t < s; ++t) v -= l[r][t] * l[s][t];
      l[r][s] = v / l[s][s];
    }
  }
  return true;
}

void solve(const Matrix& l, int k, const Vector& b, Vector& x) {
  double y[kMaxTerms];
  for (int r = 0; r < k; ++r) {
    double v = b[r];
    for (int t = 0; t < r; ++t) v -= l[r][t] * y[t];
    y[r] = v / l[r][r];
  }
  for (int r = k - 1; r >= 0; --r) {
    double v = y[r];
    for (int t = r + 1; t < k; ++t) v -= l[t][r] * x[t];
    x[r] = v / l[r][r];
  }
}

bool records_valid(const FitRecords& records) {
  if (records.count == 0) return false;
  for (std::size_t m = 0; m < records.count; ++m) {
    const double y = records.cases[m];
    const double z = records.controls[m];
    if (!std::isfinite(y) || !std::isfinite(z) || y < 0.0 || z < 0.0) return false;
    if (!std::isfinite(records.x[m]) || !std::isfinite(records.z[m])) return false;
  }
  return true;
}

bool has_empty_cell(const FitRecords& records) {
  for (std::size_t m = 0; m < records.count; ++m) {
    if (records.cases[m] == 0.0 || records.controls[m] == 0.0) return true;
  }
  return false;
}

}  // namespace

FitSummary fit_logistic(const GroupedCounts& counts, int levels) {
  if (levels < 2 || levels > kMaxLevels) {
    FitSummary summary;
    summary.status = FitStatus::invalid_counts;
    return summary;
  }
  double x[kMaxCells];
  double z[kMaxCells];
  double cases[kMaxCells];
  double controls[kMaxCells];
  std::size_t count = 0;
  for (int j = 1; j <= 2; ++j) {
    for (int i = 1; i <= levels; ++i) {
      x[count] = j - 1;
      z[count] = i - 1;
      cases[count] = counts.cases(j, i);
      controls[count] = counts.controls(j, i);
      ++count;
    }
  }
  return fit_logistic(FitRecords{count, x, z, cases, controls, true});
}

FitSummary fit_logistic(const FitRecords& records, FitModel model) {
  FitSummary summary;
  if (!records_valid(records)) {
    summary.status = FitStatus::invalid_counts;
    return summary;
  }
  const int k = terms_of(model);
  // Four cells and four coefficients: the model is saturated, and a cell without cases or
  // controls leaves no maximum. Any other table is left to the fit, which fails to
  // converge where the data are separated.
  if (model == FitModel::interaction && records.grouped && records.count == 4 &&
      has_empty_cell(records)) {
    summary.status = FitStatus::separated;
    return summary;
  }

  // The start: the overall log odds of a success, with no effects.
  double successes = 0.0;
  double failures = 0.0;
  for (std::size_t m = 0; m < records.count; ++m) {
    const Binomial b = binomial_of(records, m, model);
    successes += b.y;
    failures += b.f;
  }
  if (!(successes > 0.0 && failures > 0.0)) {
    summary.status = FitStatus::separated;
    return summary;
  }
  Vector beta = {std::log(successes / failures), 0.0, 0.0, 0.0};
  Evaluation current = evaluate(records, model, k, beta);
  if (!all_finite(current, k)) return summary;

  Matrix l;
  for (int iteration = 1; iteration <= kMaxFitIterations; ++iteration) {
    summary.iterations = iteration;
    if (!cholesky(current.info, k, l)) return summary;
    Vector step = {};
    solve(l, k, current.score, step);
    bool small = true;
    for (int r = 0; r < k; ++r) {
      if (!std::isfinite(step[r])) return summary;
      if (std::fabs(step[r]) > kFitTolerance * std::max(1.0, std::fabs(beta[r]))) small = false;
    }

    double scale = 1.0;
    Vector trial = {};
    Evaluation next;
    for (int halving = 0;; ++halving) {
      for (int r = 0; r < k; ++r) trial[r] = beta[r] + scale * step[r];
      next = evaluate(records, model, k, trial);
      const bool finite = all_finite(next, k);
      const bool uphill =
          next.loglik >= current.loglik - kLoglikSlack * (1.0 + std::fabs(current.loglik));
      if (finite && (small || uphill)) break;
      if (halving == kMaxHalvings) return summary;
      scale *= 0.5;
    }
    for (int r = 0; r < k; ++r) beta[r] = trial[r];
    current = next;

    if (small) {
      if (!cholesky(current.info, k, l)) return summary;
      summary.status = FitStatus::converged;
      for (int r = 0; r < k; ++r) summary.coefficients[r] = beta[r];
      summary.alpha = beta[0];
      const bool two_terms = model == FitModel::case_only || model == FitModel::exposure_only;
      const bool codominant = model == FitModel::codominant || model == FitModel::codominant_main;
      summary.betag = two_terms || codominant ? 0.0 : beta[1];
      summary.betae = two_terms                          ? beta[1]
                      : model == FitModel::genotype_only ? 0.0
                                                         : beta[codominant ? 3 : 2];
      summary.betaint = model == FitModel::interaction ? beta[3] : 0.0;
      // Of l⁻¹ only (l⁻¹)kk = 1/lkk lies in its last column, so the last diagonal element
      // of (l·lᵀ)⁻¹ = l⁻ᵀ·l⁻¹ is 1/lkk²: the variance of the last coefficient.
      summary.last_variance = 1.0 / (l[k - 1][k - 1] * l[k - 1][k - 1]);
      summary.varint = model == FitModel::interaction ? summary.last_variance : 0.0;
      summary.loglik = current.loglik;
      return summary;
    }
    // Data that a point separates have no maximum: every step along the separating
    // direction raises the likelihood towards 1, and the fit would take its every
    // iteration to say that it did not converge, seconds for a study of a million
    // subjects. Checked after the test of convergence, so that a fit that converges ends
    // as it did before.
    if (current.separates) return summary;
  }
  return summary;
}

double interaction_score(const FitRecords& records, const FitSummary& null_fit) {
  // The score of betaint and the information at the fit without it; the information left
  // to betaint once the other three are fitted is its Schur complement,
  // i44 - i4·(i_33)⁻¹·i·4, from a Cholesky solve of the 3 × 3 block.
  Vector beta = {null_fit.alpha, null_fit.betag, null_fit.betae, 0.0};
  const Evaluation at_null = evaluate(records, FitModel::interaction, 4, beta);
  if (!all_finite(at_null, 4)) return std::numeric_limits<double>::quiet_NaN();
  Matrix l;
  if (!cholesky(at_null.info, 3, l)) return std::numeric_limits<double>::quiet_NaN();
  const Vector coupling = {at_null.info[0][3], at_null.info[1][3], at_null.info[2][3], 0.0};
  Vector solved = {};
  solve(l, 3, coupling, solved);
  double left = at_null.info[3][3];
  for (int r = 0; r < 3; ++r) left -= coupling[r] * solved[r];
  if (!(left > 0.0)) return std::numeric_limits<double>::quiet_NaN();
  return at_null.score[3] / std::sqrt(left);
}

namespace {

// The information left to the codominant model's two interaction terms once the main four
// are fitted, its Schur complement I_II - I_IM·I_MM⁻¹·I_MI, at an evaluation of the six.
bool two_terms_information(const Evaluation& ev, double (&e)[2][2]) {
  Matrix l;
  if (!cholesky(ev.info, 4, l)) return false;
  for (int a = 0; a < 2; ++a) {
    const Vector coupling = {
        ev.info[0][4 + a], ev.info[1][4 + a], ev.info[2][4 + a], ev.info[3][4 + a], 0.0, 0.0};
    Vector solved = {};
    solve(l, 4, coupling, solved);
    for (int b = 0; b < 2; ++b) {
      double left = ev.info[4 + a][4 + b];
      for (int r = 0; r < 4; ++r) left -= ev.info[r][4 + b] * solved[r];
      e[a][b] = left;
    }
  }
  const double det = e[0][0] * e[1][1] - e[0][1] * e[1][0];
  return std::isfinite(det) && det > 0.0 && e[0][0] > 0.0;
}

}  // namespace

double codominant_wald(const FitRecords& records, const FitSummary& fit) {
  const double not_a_number = std::numeric_limits<double>::quiet_NaN();
  if (fit.status != FitStatus::converged) return not_a_number;
  Vector beta = {};
  for (int r = 0; r < 6; ++r) beta[r] = fit.coefficients[r];
  const Evaluation at_fit = evaluate(records, FitModel::codominant, 6, beta);
  double e[2][2];
  if (!all_finite(at_fit, 6) || !two_terms_information(at_fit, e)) return not_a_number;
  // b'·((J⁻¹)_II)⁻¹·b, and ((J⁻¹)_II)⁻¹ is the Schur complement.
  const double b1 = beta[4];
  const double b2 = beta[5];
  return (e[0][0] * b1 + e[0][1] * b2) * b1 + (e[1][0] * b1 + e[1][1] * b2) * b2;
}

double codominant_score(const FitRecords& records, const FitSummary& main_fit) {
  const double not_a_number = std::numeric_limits<double>::quiet_NaN();
  if (main_fit.status != FitStatus::converged) return not_a_number;
  Vector beta = {};
  for (int r = 0; r < 4; ++r) beta[r] = main_fit.coefficients[r];
  const Evaluation at_null = evaluate(records, FitModel::codominant, 6, beta);
  double e[2][2];
  if (!all_finite(at_null, 6) || !two_terms_information(at_null, e)) return not_a_number;
  const double u1 = at_null.score[4];
  const double u2 = at_null.score[5];
  const double det = e[0][0] * e[1][1] - e[0][1] * e[1][0];
  return (e[1][1] * u1 * u1 - 2.0 * e[0][1] * u1 * u2 + e[0][0] * u2 * u2) / det;
}

}  // namespace gxeplan
