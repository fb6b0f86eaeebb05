#pragma once
// Solves of the small symmetric positive-definite systems of the fixed-alternative
// spreads and of the fits of the cells the analyst sees: the information of a model of
// at most six coefficients (the codominant model has six).

namespace gxeplan {

inline constexpr int kMaxSolveTerms = 6;

// The Cholesky factor of the leading k × k block of a symmetric matrix, and solves with
// it. Factor is false when the block is not positive definite to working precision (a
// pivot at or below 1e-13 of its diagonal element), as for a design whose cells leave a
// coefficient unidentified.
class SymmetricSolve {
 public:
  bool factor(int k, const double (&a)[kMaxSolveTerms][kMaxSolveTerms]);
  // x = a⁻¹·b in the leading k places.
  void solve(const double* b, double* x) const;

 private:
  int k_ = 0;
  double l_[kMaxSolveTerms][kMaxSolveTerms] = {};
};

}  // namespace gxeplan
