// One evaluation of the power at a total sample size: the inner loop of every search.
//
// The literal composition (expected_counts, information_matrix twice, interaction_power)
// takes an exponential per cell for each count of cases and one per cell for each of the
// sixteen elements of each matrix, 68·k in all. This version gives the same results bit
// for bit with one per cell and model and two for the normalisers, 4·k + 2, by three
// exact rewrites:
//  - exp(a1) and exp(a0) are the same in every cell, and the controls are the same in both
//    models: each is formed once, by the same expression;
//  - every term of a matrix element depends on the cell only through its covariate product
//    x = x_r·x_s, which is 1, e or e² (or 0) since g is 0 or 1; the ten elements whose
//    products agree in every cell (g·g = g, g·(g·e) = g·e, (g·e)·(g·e) = e·(g·e), and
//    the mirrors) are the same sums of the same terms, so six sums give all sixteen;
//  - a term with x = 0 is an exact zero when the cell total and exp(eta) are finite, and
//    adding a zero to a sum that starts at +0 leaves it unchanged, so those terms are
//    skipped.
// The last rewrite holds only for finite values; when a sum comes out non-finite the
// literal composition is run instead, so that even then the results are identical. It
// relies on the design matrix that build_cell_model writes, (1, g, e, g·e) in every row.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "engine/evaluate_power.h"

#include <cmath>

#include "engine/expected_counts.h"
#include "engine/information_matrix.h"
#include "engine/interaction_power.h"
#include "engine/levels.h"

namespace gxeplan {
namespace {

// The six distinct elements of an information matrix: over all cells with x = 1, e, e²
// (s11, s13, s33) and over the carrier cells with x = 1, e, e² (s12, s14, s34).
struct DistinctSums {
  double s11 = 0.0;
  double s12 = 0.0;
  double s13 = 0.0;
  double s14 = 0.0;
  double s33 = 0.0;
  double s34 = 0.0;

  bool finite() const {
    return std::isfinite(s11) && std::isfinite(s12) && std::isfinite(s13) && std::isfinite(s14) &&
           std::isfinite(s33) && std::isfinite(s34);
  }
};

// The terms of information_matrix, in its order of cells and with its order of operations
// within each term.
DistinctSums distinct_sums(const CellModel& model, int levels, const CellTable& tot, double alpha,
                           double bint) {
  DistinctSums sums;
  for (int j = 1; j <= 2; ++j) {
    const int g = j - 1;
    for (int i = 1; i <= levels; ++i) {
      const int e = i - 1;
      double eta = ((bint * g) * e + model.betag * g) + model.betae * e;
      eta = eta + alpha;
      const double big_e = std::exp(eta);
      const double n = tot(j, i);
      const double t1 = ((1.0 * n) * big_e) / (1.0 + big_e) / (1.0 + big_e);
      sums.s11 = t1 + sums.s11;
      if (g == 1) sums.s12 = t1 + sums.s12;
      if (e != 0) {
        const double te = ((static_cast<double>(e) * n) * big_e) / (1.0 + big_e) / (1.0 + big_e);
        const double te2 =
            ((static_cast<double>(e * e) * n) * big_e) / (1.0 + big_e) / (1.0 + big_e);
        sums.s13 = te + sums.s13;
        sums.s33 = te2 + sums.s33;
        if (g == 1) {
          sums.s14 = te + sums.s14;
          sums.s34 = te2 + sums.s34;
        }
      }
    }
  }
  return sums;
}

InfoMatrix assemble(const DistinctSums& s) {
  InfoMatrix info;
  // clang-format off
  info(1, 1) = s.s11; info(1, 2) = s.s12; info(1, 3) = s.s13; info(1, 4) = s.s14;
  info(2, 1) = s.s12; info(2, 2) = s.s12; info(2, 3) = s.s14; info(2, 4) = s.s14;
  info(3, 1) = s.s13; info(3, 2) = s.s14; info(3, 3) = s.s33; info(3, 4) = s.s34;
  info(4, 1) = s.s14; info(4, 2) = s.s14; info(4, 3) = s.s34; info(4, 4) = s.s34;
  // clang-format on
  return info;
}

// The counts of expected_counts, each formed by the same expression.
void fast_counts(const CellModel& model, int levels, double ntot, ExpectedCounts& counts) {
  const double norm1 = std::exp(model.a1);
  const double norm0 = std::exp(model.a0);
  const double fctl = 1.0 - model.fcase;
  for (int j = 1; j <= 2; ++j) {
    for (int i = 1; i <= levels; ++i) {
      const double ctl = ((model.pe(i) * model.pg(j)) * fctl) * ntot;
      const double case1 = ((model.wcase1(j, i) * norm1) * model.fcase) * ntot;
      const double case0 = ((model.wcase0(j, i) * norm0) * model.fcase) * ntot;
      counts.case1(j, i) = case1;
      counts.ctl1(j, i) = ctl;
      counts.tot1(j, i) = case1 + ctl;
      counts.case0(j, i) = case0;
      counts.ctl0(j, i) = ctl;
      counts.tot0(j, i) = case0 + ctl;
    }
  }
  double p = counts.case0(1, 1) / counts.tot0(1, 1);
  counts.alpha0 = std::log(p / (1.0 - p));
  p = counts.case1(1, 1) / counts.tot1(1, 1);
  counts.alpha1 = std::log(p / (1.0 - p));
}

}  // namespace

bool evaluate_power(const CellModel& model, double zalpha, double ntot, ExpectedCounts& counts,
                    PowerValues& values) {
  const int levels = level_count(model.k);
  fast_counts(model, levels, ntot, counts);
  const DistinctSums sums1 =
      distinct_sums(model, levels, counts.tot1, counts.alpha1, model.betaint);
  const DistinctSums sums0 =
      distinct_sums(model, levels, counts.tot0, counts.alpha0, model.betaint0);
  if (sums1.finite() && sums0.finite()) {
    values.info1 = assemble(sums1);
    values.info0 = assemble(sums0);
  } else {
    values.info1 = information_matrix(model, counts.tot1, counts.alpha1, model.betaint);
    values.info0 = information_matrix(model, counts.tot0, counts.alpha0, model.betaint0);
  }
  interaction_power(values.info1, values.info0, model.betaint, zalpha, values);
  return power_computable(values);
}

}  // namespace gxeplan
