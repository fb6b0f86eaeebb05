/*
 * Turns lists of parameter values into design rows, and derives from a row its per-SNP level,
 * critical value and calculator record. Rows are counted in mixed radix over the lists that hold
 * values, so no row is stored. The lists are set before rows() and row() are used, since changing
 * one renumbers the rows.
 */
#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "solve/grid.h"

#include <cassert>
#include <utility>

#include "engine/state/engine_state.h"
#include "solve/critical_value.h"
#include "solve/value_list.h"

namespace gxeplan {

double snp_level(const DesignRow& row) {
  return row.snps == 1.0 ? row.alpha : row.alpha / row.snps;
}

double zalpha_of(const DesignRow& row) {
  double z = kZalpha;
  critical_value(snp_level(row), z);
  return z;
}

void Grid::set(Param p, std::vector<double> values) { values_[index_of(p)] = std::move(values); }

const std::vector<double>& Grid::values(Param p) const { return values_[index_of(p)]; }

std::size_t Grid::rows() const {
  std::size_t rows = 1;
  for (const std::vector<double>& v : values_) {
    if (v.empty()) continue;
    // Dividing first tests the product without forming it, so it cannot wrap.
    if (v.size() > kMaxRows || rows > kMaxRows / v.size()) return kMaxRows + 1;
    rows *= v.size();
  }
  return rows;
}

DesignRow Grid::row(std::size_t index) const {
  assert(index < rows());
  DesignRow row;
  // Lists of 2 and 3 values: index 4 takes 4 % 3 = 1 in the last, then 4 / 3 = 1 in the first.
  for (std::size_t n = kParamCount; n-- > 0;) {
    const ParamSpec& p = parameters()[n];
    const std::vector<double>& v = values_[n];
    if (v.empty()) {
      p.set(row, p.fallback);
      continue;
    }
    p.set(row, v[index % v.size()]);
    index /= v.size();
  }
  return row;
}

StudyInput study_of(const DesignRow& row, char ans) {
  StudyInput study;
  study.ans = ans;
  study.k = row.k;
  study.probg = row.probg;
  study.c = row.c;
  study.ncases = row.ncases;
  study.oretb = row.oretb;
  study.orgtb = row.orgtb;
  study.orintb = row.orintb;
  study.power0 = row.power0;
  return study;
}

}  // namespace gxeplan
