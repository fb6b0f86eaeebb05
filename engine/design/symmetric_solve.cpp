#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "engine/design/symmetric_solve.h"

#include <cmath>

namespace gxeplan {
namespace {

// A pivot at or below this share of its diagonal element: singular to working precision.
constexpr double kPivotFloor = 1e-13;

}  // namespace

bool SymmetricSolve::factor(int k, const double (&a)[kMaxSolveTerms][kMaxSolveTerms]) {
  if (k < 1 || k > kMaxSolveTerms) return false;
  k_ = k;
  for (int s = 0; s < k; ++s) {
    double pivot = a[s][s];
    for (int t = 0; t < s; ++t) pivot -= l_[s][t] * l_[s][t];
    if (!(pivot > kPivotFloor * a[s][s]) || !std::isfinite(pivot)) return false;
    l_[s][s] = std::sqrt(pivot);
    for (int r = s + 1; r < k; ++r) {
      double v = a[r][s];
      for (int t = 0; t < s; ++t) v -= l_[r][t] * l_[s][t];
      l_[r][s] = v / l_[s][s];
    }
  }
  return true;
}

void SymmetricSolve::solve(const double* b, double* x) const {
  double y[kMaxSolveTerms];
  for (int r = 0; r < k_; ++r) {
    double v = b[r];
    for (int t = 0; t < r; ++t) v -= l_[r][t] * y[t];
    y[r] = v / l_[r][r];
  }
  for (int r = k_ - 1; r >= 0; --r) {
    double v = y[r];
    for (int t = r + 1; t < k_; ++t) v -= l_[t][r] * x[t];
    x[r] = v / l_[r][r];
  }
}

}  // namespace gxeplan
