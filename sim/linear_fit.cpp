// Least squares by Givens rotations (see the header). A rotation in the plane of R's row j
// and the new row zeroes the row's element j: with rho = sqrt(R_jj² + v_j²), c = R_jj/rho
// and s = v_j/rho, the row of R becomes c·R_j + s·v and the new row -s·R_j + c·v, the
// same for the entries of Qᵀy and y. The hypotenuse is a plain square root: the trait's
// covariates and responses are of moderate size, far from overflow, and std::hypot costs
// several times as much. Every operation is kept in the order written.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "sim/linear_fit.h"

#include <cassert>
#include <cmath>

namespace gxeplan {

GivensLeastSquares::GivensLeastSquares(int columns) : columns_(columns) {
  assert(columns >= 1 && columns <= kMaxFitColumns);
}

void GivensLeastSquares::rotate(double* v, double y, int from) {
  for (int j = from; j < columns_; ++j) {
    const double vj = v[j];
    if (vj == 0.0) continue;
    const double rjj = r_[j][j];
    const double rho = std::sqrt(rjj * rjj + vj * vj);
    const double c = rjj / rho;
    const double s = vj / rho;
    r_[j][j] = rho;
    for (int k = j + 1; k < columns_; ++k) {
      const double rjk = r_[j][k];
      r_[j][k] = c * rjk + s * v[k];
      v[k] = c * v[k] - s * rjk;
    }
    const double q = qty_[j];
    qty_[j] = c * q + s * y;
    y = c * y - s * q;
  }
  residual_sum_ += y * y;
}

void GivensLeastSquares::add(const double* v, double y) {
  double row[kMaxFitColumns];
  for (int j = 0; j < columns_; ++j) {
    row[j] = v[j];
    squares_[j] += v[j] * v[j];
  }
  rotate(row, y, 0);
  ++rows_;
}

bool GivensLeastSquares::identified() const {
  for (int j = 0; j < columns_; ++j) {
    if (!(std::fabs(r_[j][j]) > kRankTolerance * std::sqrt(squares_[j]))) return false;
  }
  return true;
}

bool GivensLeastSquares::coefficients(double* beta) const {
  if (!identified()) return false;
  for (int i = columns_ - 1; i >= 0; --i) {
    double v = qty_[i];
    for (int j = i + 1; j < columns_; ++j) v -= r_[i][j] * beta[j];
    beta[i] = v / r_[i][i];
    if (!std::isfinite(beta[i])) return false;
  }
  return true;
}

GivensLeastSquares GivensLeastSquares::permuted(const int* order) const {
  GivensLeastSquares out(columns_);
  for (int i = 0; i < columns_; ++i) {
    double row[kMaxFitColumns];
    for (int j = 0; j < columns_; ++j) {
      const int from = order[j];
      // R is upper triangular: its element (i, from) is 0 below the diagonal.
      row[j] = from >= i ? r_[i][from] : 0.0;
    }
    out.rotate(row, qty_[i], 0);
  }
  // What no column takes stays the residual: the rows of R add none of it.
  out.residual_sum_ = residual_sum_ + out.residual_sum_;
  out.rows_ = rows_;
  for (int j = 0; j < columns_; ++j) out.squares_[j] = squares_[order[j]];
  return out;
}

}  // namespace gxeplan
