// The variances of the interaction estimate under both models and the power of the test.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "engine/interaction_power.h"

#include <cmath>

#include "engine/normal_tail.h"

namespace gxeplan {
namespace {

// Laplace expansion along the fourth row, written as the 24 signed products of four
// elements and accumulated left to right: grouped by the fourth-row factor a41, a42, a43,
// a44 (signs -, +, -, +), and within a group over the permutations of the three remaining
// columns in lexicographic order. Each product is multiplied left to right. No pivoting:
// the order is kept so that the determinant is reproduced bit for bit.
double determinant(const InfoMatrix& a) {
  const double a11 = a(1, 1), a12 = a(1, 2), a13 = a(1, 3), a14 = a(1, 4);
  const double a21 = a(2, 1), a22 = a(2, 2), a23 = a(2, 3), a24 = a(2, 4);
  const double a31 = a(3, 1), a32 = a(3, 2), a33 = a(3, 3), a34 = a(3, 4);
  const double a41 = a(4, 1), a42 = a(4, 2), a43 = a(4, 3), a44 = a(4, 4);
  // clang-format off
  double det = -(((a41 * a12) * a23) * a34);
  det = det + ((a41 * a12) * a24) * a33;
  det = det + ((a41 * a13) * a22) * a34;
  det = det - ((a41 * a13) * a24) * a32;
  det = det - ((a41 * a14) * a22) * a33;
  det = det + ((a41 * a14) * a23) * a32;

  det = det + ((a42 * a11) * a23) * a34;
  det = det - ((a42 * a11) * a24) * a33;
  det = det - ((a42 * a13) * a21) * a34;
  det = det + ((a42 * a13) * a24) * a31;
  det = det + ((a42 * a14) * a21) * a33;
  det = det - ((a42 * a14) * a23) * a31;

  det = det - ((a43 * a11) * a22) * a34;
  det = det + ((a43 * a11) * a24) * a32;
  det = det + ((a43 * a12) * a21) * a34;
  det = det - ((a43 * a12) * a24) * a31;
  det = det - ((a43 * a14) * a21) * a32;
  det = det + ((a43 * a14) * a22) * a31;

  det = det + ((a44 * a11) * a22) * a33;
  det = det - ((a44 * a11) * a23) * a32;
  det = det - ((a44 * a12) * a21) * a33;
  det = det + ((a44 * a12) * a23) * a31;
  det = det + ((a44 * a13) * a21) * a32;
  det = det - ((a44 * a13) * a22) * a31;
  // clang-format on
  return det;
}

// The (4,4) cofactor, the determinant of the leading 3 × 3 block, as its six signed
// triple products taken left to right; the order is kept for bit-exact results.
double cofactor44(const InfoMatrix& a) {
  double cof = (a(1, 1) * a(2, 2)) * a(3, 3);
  cof = cof - (a(1, 1) * a(2, 3)) * a(3, 2);
  cof = cof - (a(1, 2) * a(2, 1)) * a(3, 3);
  cof = cof + (a(1, 2) * a(2, 3)) * a(3, 1);
  cof = cof + (a(1, 3) * a(2, 1)) * a(3, 2);
  cof = cof - (a(1, 3) * a(2, 2)) * a(3, 1);
  return cof;
}

bool finite_and_positive(double v) { return std::isfinite(v) && v > 0.0; }

}  // namespace

// det0 before det1, varint0 before varint1, then zpow: the order of the computation is
// kept so that the power is reproduced bit for bit.
double interaction_power(const InfoMatrix& info1, const InfoMatrix& info0, double betaint,
                         double zalpha, PowerValues& values) {
  values.det0 = determinant(info0);
  values.det1 = determinant(info1);
  values.varint0 = cofactor44(info0) / values.det0;
  values.varint1 = cofactor44(info1) / values.det1;
  values.zpow = (std::sqrt(values.varint0) * zalpha - betaint) / std::sqrt(values.varint1);
  double lower = 0.0;
  double density = 0.0;
  cumnorm(values.zpow, lower, values.power, density);
  return values.power;
}

bool power_computable(const PowerValues& values) {
  return finite_and_positive(values.det0) && finite_and_positive(values.det1) &&
         finite_and_positive(values.varint0) && finite_and_positive(values.varint1) &&
         !std::isnan(values.zpow);
}

}  // namespace gxeplan
