#pragma once
// Fixed-capacity tables of the engine, indexed from 1 as in the formulas of the model.
// Every access is bounds-checked in debug and sanitizer builds, so that nothing is ever
// read or written beyond a table.

#include <cassert>
#include <cstdint>

namespace gxeplan {

// Largest number of exposure quantiles the tables hold; the dialogue refuses more.
inline constexpr int kMaxLevels = 100;
// Two genotype levels crossed with the exposure levels.
inline constexpr int kMaxCells = 2 * kMaxLevels;

// A table over exposure levels (or genotype levels), element i = 1..N.
template <int N>
struct LevelTable {
  double v[N];

  double& operator()(int i) {
    assert(i >= 1 && i <= N);
    return v[i - 1];
  }
  double operator()(int i) const {
    assert(i >= 1 && i <= N);
    return v[i - 1];
  }
};

// A cell table: genotype level j = 1 (non-carrier), 2 (carrier) by exposure level i = 1..k.
struct CellTable {
  double v[2][kMaxLevels];

  double& operator()(int j, int i) {
    assert(j >= 1 && j <= 2 && i >= 1 && i <= kMaxLevels);
    return v[j - 1][i - 1];
  }
  double operator()(int j, int i) const {
    assert(j >= 1 && j <= 2 && i >= 1 && i <= kMaxLevels);
    return v[j - 1][i - 1];
  }
};

// The design matrix: row m = (j - 1)·k + i of cell (j, i); columns intercept, genotype
// indicator, exposure score, product.
struct DesignMatrix {
  std::int32_t v[kMaxCells][4];

  std::int32_t& operator()(int m, int col) {
    assert(m >= 1 && m <= kMaxCells && col >= 1 && col <= 4);
    return v[m - 1][col - 1];
  }
  std::int32_t operator()(int m, int col) const {
    assert(m >= 1 && m <= kMaxCells && col >= 1 && col <= 4);
    return v[m - 1][col - 1];
  }
};

// A 4 × 4 information matrix in covariate order (intercept, genotype, exposure, product).
struct InfoMatrix {
  double v[4][4];

  double& operator()(int r, int s) {
    assert(r >= 1 && r <= 4 && s >= 1 && s <= 4);
    return v[r - 1][s - 1];
  }
  double operator()(int r, int s) const {
    assert(r >= 1 && r <= 4 && s >= 1 && s <= 4);
    return v[r - 1][s - 1];
  }
};

}  // namespace gxeplan
