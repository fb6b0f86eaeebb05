#pragma once
// Least squares by Givens rotations, one subject at a time (Gentleman, "Least squares
// computations by Givens transformations without square roots", J. Inst. Maths Applics 12,
// 1973, here with the square roots; Golub and Van Loan, Matrix Computations, 4th ed., 5.2.5
// and 6.5): each row (v, y) of the design and the response is rotated into an upper
// triangular R of the covariates with Qᵀy beside it, and the part of y that no rotation takes
// adds to the residual sum of squares. The factorisation is the QR of the whole design,
// computed without forming VᵀV (the normal equations square its condition number) and
// without holding the subjects: a study of a million subjects needs its few numbers only.
//
// The covariates' order fixes what the factorisation gives directly: with the tested
// coefficients last, the residual sums of the models without them are the full model's plus
// the squares of their entries of Qᵀy (Golub and Van Loan 5.3.5). permuted() gives the same
// factorisation for the covariates in another order, by rotating the rows of R with its
// columns reordered into a new triangle: X·P = Q·(R·P), so the QR of R·P is that of X·P.

#include <cstdint>

namespace gxeplan {

inline constexpr int kMaxFitColumns = 4;
inline constexpr double kRankTolerance = 1e-7;

class GivensLeastSquares {
 public:
  // A factorisation of no row yet, of columns covariates (1 to kMaxFitColumns).
  explicit GivensLeastSquares(int columns);

  // Adds the subject of covariates v[0..columns-1] and response y.
  void add(const double* v, double y);

  int columns() const { return columns_; }
  std::int64_t rows() const { return rows_; }
  // R's element (i, j), i <= j, and the entry i of Qᵀy.
  double r(int i, int j) const { return r_[i][j]; }
  double qty(int i) const { return qty_[i]; }
  // The full model's residual sum of squares.
  double residual_sum() const { return residual_sum_; }

  // Whether the sample identifies every coefficient: each diagonal element of R, the norm of
  // its covariate less its projection on the earlier ones, above kRankTolerance of the
  // covariate's own norm (the tolerance of R's lm, whose QR is LINPACK's dqrdc2 with its
  // limit on the columns' relative norms: a covariate explained but for 1e-7 of its norm
  // is taken as a combination of the others, as rounding leaves exact ones near 1e-16).
  bool identified() const;

  // The least-squares coefficients, by back substitution; false when the sample leaves a
  // coefficient unidentified or the result is not finite.
  bool coefficients(double* beta) const;

  // The factorisation of the same data with the covariates in the order of order
  // (order[i] the column that comes i-th).
  GivensLeastSquares permuted(const int* order) const;

 private:
  void rotate(double* v, double y, int from);

  int columns_;
  std::int64_t rows_ = 0;
  double r_[kMaxFitColumns][kMaxFitColumns] = {};
  double qty_[kMaxFitColumns] = {};
  double residual_sum_ = 0.0;
  double squares_[kMaxFitColumns] = {};  // each covariate's sum of squares
};

}  // namespace gxeplan
