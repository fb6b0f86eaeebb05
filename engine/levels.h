#pragma once
// Loop bounds over the exposure levels and cell numbers of the design matrix, shared by the
// engine's operations.

#include "engine/state/tables.h"

namespace gxeplan {

// The number of exposure levels K, k truncated toward zero. A k that does not compare, or
// lies below 1, gives no levels; one above the capacity of the tables is cut to it, so that
// no loop ever runs past the end of a table.
inline int level_count(double k) {
  if (!(k >= 1.0)) return 0;
  if (k >= static_cast<double>(kMaxLevels)) return kMaxLevels;
  return static_cast<int>(k);
}

// Row m = (j - 1)·k + i of cell (j, i) in the design matrix, formed in real arithmetic
// from the real k and truncated, as the cell model defines it.
inline int cell_number(int j, int i, double k) {
  return static_cast<int>(static_cast<double>(j - 1) * k + static_cast<double>(i));
}

}  // namespace gxeplan
