// Expected cases, controls and totals in every cell of both models, and their intercepts.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "engine/expected_counts.h"

#include <cmath>

#include "engine/levels.h"

namespace gxeplan {

// The factors of every count are multiplied in the order written, the normaliser enters
// as exp(a1) and exp(a0), and alpha0 is formed before alpha1, so that the results are
// reproduced bit for bit.
void expected_counts(const CellModel& model, double ntot, ExpectedCounts& counts) {
  const int levels = level_count(model.k);
  for (int j = 1; j <= 2; ++j) {
    for (int i = 1; i <= levels; ++i) {
      counts.case1(j, i) = ((model.wcase1(j, i) * std::exp(model.a1)) * model.fcase) * ntot;
      counts.ctl1(j, i) = ((model.pe(i) * model.pg(j)) * (1.0 - model.fcase)) * ntot;
      counts.tot1(j, i) = counts.case1(j, i) + counts.ctl1(j, i);
    }
  }
  for (int j = 1; j <= 2; ++j) {
    for (int i = 1; i <= levels; ++i) {
      counts.case0(j, i) = ((model.wcase0(j, i) * std::exp(model.a0)) * model.fcase) * ntot;
      counts.ctl0(j, i) = ((model.pe(i) * model.pg(j)) * (1.0 - model.fcase)) * ntot;
      counts.tot0(j, i) = counts.case0(j, i) + counts.ctl0(j, i);
    }
  }
  double p = counts.case0(1, 1) / counts.tot0(1, 1);
  counts.alpha0 = std::log(p / (1.0 - p));
  p = counts.case1(1, 1) / counts.tot1(1, 1);
  counts.alpha1 = std::log(p / (1.0 - p));
}

}  // namespace gxeplan
