// The power of the interaction test for a study design.
//
// The counts, the intercepts and the information are formed as the calculator forms them
// (engine/expected_counts.cpp, engine/information_matrix.cpp): each count as
// ((weight·exp(a))·fcase)·ntot, the intercept from the odds of the reference cell, each
// term of an element as ((v_r·v_s·n)·E)/(1 + E)/(1 + E) with E the exponential of the
// linear predictor, added to its sum cell by cell. On the calculator's design the cells,
// their values and the order of every sum are the calculator's, so every result is its
// own bit for bit; the tests compare them on random designs.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "engine/design/design_power.h"

#include <cmath>

#include "engine/interaction_power.h"
#include "engine/sparse_cell_check.h"

namespace gxeplan {

void design_counts(const DesignModel& model, double ntot, DesignCounts& counts) {
  const double norm1 = std::exp(model.a1);
  const double norm0 = std::exp(model.a0);
  const double fctl = 1.0 - model.fcase;
  for (int m = 0; m < model.cells; ++m) {
    const DesignCell& cell = model.cell[m];
    counts.ctl[m] = (cell.share * fctl) * ntot;
    counts.case1[m] = ((cell.wcase1 * norm1) * model.fcase) * ntot;
    counts.case0[m] = ((cell.wcase0 * norm0) * model.fcase) * ntot;
  }
  // Cells that do not follow the model take the intercepts of its fits, which, as the
  // other coefficients, do not depend on the total.
  if (!model.exact) {
    counts.alpha1 = model.fit_alpha1;
    counts.alpha0 = model.fit_alpha0;
    return;
  }
  const int r = model.reference;
  double p = counts.case0[r] / (counts.case0[r] + counts.ctl[r]);
  counts.alpha0 = std::log(p / (1.0 - p));
  p = counts.case1[r] / (counts.case1[r] + counts.ctl[r]);
  counts.alpha1 = std::log(p / (1.0 - p));
}

InfoMatrix design_information(const DesignModel& model, const double* cases, const double* ctl,
                              double alpha, double bint) {
  return design_information(model, cases, ctl, alpha, model.betag, model.betae, bint);
}

InfoMatrix design_information(const DesignModel& model, const double* cases, const double* ctl,
                              double alpha, double betag, double betae, double bint) {
  // The ten distinct elements, each summed over the cells in their order. A term depends on
  // the cell's covariates only through v = v_r·v_s, which is 1, z or z² times x or x², and x
  // is 0, 1 or 2: so three terms per cell give all ten. For x = 0 the other terms are exact
  // zeros (for a finite count and exponential) and are left out, as adding +0 to a sum that
  // starts at +0 changes nothing; for x = 2 they are the three times 2 or 4, which scales a
  // double exactly. On the calculator's design (x = 0 or 1) the sums are thus the
  // calculator's own.
  double s11 = 0.0, s12 = 0.0, s13 = 0.0, s14 = 0.0, s22 = 0.0;
  double s24 = 0.0, s33 = 0.0, s34 = 0.0, s44 = 0.0;
  for (int m = 0; m < model.cells; ++m) {
    const double x = model.cell[m].x;
    const double z = model.cell[m].z;
    double eta = ((bint * x) * z + betag * x) + betae * z;
    eta = eta + alpha;
    const double big_e = std::exp(eta);
    const double n = cases[m] + ctl[m];
    auto term = [&](double v) { return ((v * n) * big_e) / (1.0 + big_e) / (1.0 + big_e); };
    const double t1 = term(1.0);
    const double tz = term(z);
    const double tzz = term(z * z);
    s11 = t1 + s11;
    s13 = tz + s13;
    s33 = tzz + s33;
    if (x == 0.0) continue;
    const double x2 = x * x;  // 1 or 4
    s12 = x * t1 + s12;
    s22 = x2 * t1 + s22;
    s14 = x * tz + s14;
    s24 = x2 * tz + s24;
    s34 = x * tzz + s34;
    s44 = x2 * tzz + s44;
  }
  InfoMatrix info;
  // clang-format off
  info(1, 1) = s11; info(1, 2) = s12; info(1, 3) = s13; info(1, 4) = s14;
  info(2, 1) = s12; info(2, 2) = s22; info(2, 3) = s14; info(2, 4) = s24;
  info(3, 1) = s13; info(3, 2) = s14; info(3, 3) = s33; info(3, 4) = s34;
  info(4, 1) = s14; info(4, 2) = s24; info(4, 3) = s34; info(4, 4) = s44;
  // clang-format on
  return info;
}

bool evaluate_design_power(const DesignModel& model, double zalpha, double ntot,
                           DesignCounts& counts, PowerValues& values) {
  design_counts(model, ntot, counts);
  values.info1 = design_information(model, counts.case1, counts.ctl, counts.alpha1, model.betaint);
  values.info0 = design_information(model, counts.case0, counts.ctl, counts.alpha0, model.betag0,
                                    model.betae0, model.betaint0);
  interaction_power(values.info1, values.info0, model.betaint, zalpha, values);
  return power_computable(values);
}

bool design_sparse_check(const DesignModel& model, const DesignCounts& counts) {
  if (model.continuous) {
    double case1[kMaxGenotypes] = {};
    double case0[kMaxGenotypes] = {};
    double ctl[kMaxGenotypes] = {};
    for (int m = 0; m < model.cells; ++m) {
      const int g = model.cell[m].genotype;
      case1[g] += counts.case1[m];
      case0[g] += counts.case0[m];
      ctl[g] += counts.ctl[m];
    }
    for (int g = 0; g < model.genotypes; ++g) {
      if (case1[g] < kSparseThreshold || case0[g] < kSparseThreshold || ctl[g] < kSparseThreshold) {
        return true;
      }
    }
    return false;
  }
  for (int m = 0; m < model.cells; ++m) {
    if (counts.ctl[m] < kSparseThreshold || counts.case0[m] < kSparseThreshold ||
        counts.case1[m] < kSparseThreshold) {
      return true;
    }
  }
  return false;
}

}  // namespace gxeplan
