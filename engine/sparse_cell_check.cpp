// The check for cells expected to hold fewer than 5 cases or 5 controls.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "engine/sparse_cell_check.h"

#include "engine/levels.h"

namespace gxeplan {

bool sparse_cell_check(const CellModel& model, const ExpectedCounts& counts) {
  const int levels = level_count(model.k);
  bool sparse = false;
  for (int j = 1; j <= 2; ++j) {
    for (int i = 1; i <= levels; ++i) {
      if (counts.ctl0(j, i) < kSparseThreshold || counts.ctl1(j, i) < kSparseThreshold ||
          counts.case0(j, i) < kSparseThreshold || counts.case1(j, i) < kSparseThreshold) {
        sparse = true;
      }
    }
  }
  return sparse;
}

}  // namespace gxeplan
