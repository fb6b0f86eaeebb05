#pragma once
// The grid of a planning table: the values of every study parameter (solve/parameters.h),
// and the rows, every combination of them, in a fixed order.

#include <array>
#include <cstddef>
#include <vector>

#include "engine/state/study_input.h"
#include "solve/design_row.h"
#include "solve/parameters.h"

namespace gxeplan {

// The level each SNP is tested at without screening: alpha over the scan's SNPs
// (Bonferroni), alpha itself for one.
double snp_level(const DesignRow& row);

// The critical value of the row's level: the upper alpha/2 quantile of the standard normal
// distribution (the calculator's constant at 0.05), alpha over the SNPs of a scan.
double zalpha_of(const DesignRow& row);

// The calculator's record of the same answers, in the mode ans (the calculator's design).
StudyInput study_of(const DesignRow& row, char ans);

class Grid {
 public:
  // A parameter left without values is not part of the rows; the rows hold its fallback
  // (the carrier genotype, quantiles, an association of 1 among controls, the level 0.05,
  // wald-null, the upper tail; 0 for the others).
  void set(Param p, std::vector<double> values);
  const std::vector<double>& values(Param p) const;
  bool has(Param p) const { return !values(p).empty(); }

  // The product of the numbers of values of the parameters that have any; saturates at
  // kMaxRows + 1, so that a grid too large to be written is seen without overflow.
  std::size_t rows() const;

  // Row index, 0 <= index < rows(): index read as a mixed-radix number whose last digit is
  // the last parameter with values.
  DesignRow row(std::size_t index) const;

 private:
  std::array<std::vector<double>, kParamCount> values_{};
};

}  // namespace gxeplan
