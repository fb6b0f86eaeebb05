// Tests of sparse_cell_check on hand-made count tables.

#include "engine/sparse_cell_check.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace gxeplan {
namespace {

// Every tested count starts exactly at the threshold and the totals at twice it, so a test that
// lowers one value knows what made the verdict change.
class SparseCellCheck : public testing::Test {
 protected:
  static constexpr int kLevels = 4;

  SparseCellCheck() {
    model_.k = kLevels;
    for (CellTable* t : tested_) fill(*t, kSparseThreshold);
    fill(counts_.tot1, 2 * kSparseThreshold);
    fill(counts_.tot0, 2 * kSparseThreshold);
  }

  // Indices start at 1, and levels past kLevels are left untouched.
  static void fill(CellTable& t, double value) {
    for (int j = 1; j <= 2; ++j) {
      for (int i = 1; i <= kLevels; ++i) t(j, i) = value;
    }
  }

  bool sparse() const { return sparse_cell_check(model_, counts_); }

  CellModel model_{};
  ExpectedCounts counts_{};
  // These point into counts_, so a write through them is what the next sparse() call reads.
  const std::array<CellTable*, 4> tested_{&counts_.case1, &counts_.ctl1, &counts_.case0,
                                          &counts_.ctl0};
};

TEST_F(SparseCellCheck, CountsOfExactlyFiveAreNotSparse) { EXPECT_FALSE(sparse()); }

TEST_F(SparseCellCheck, OneCountBelowFiveInAnyTableAndAnyCellIsSparse) {
  // The nearest double under the threshold, so a check with any tolerance would fail here.
  const double below = std::nextafter(kSparseThreshold, 0.0);
  for (int t = 0; t < 4; ++t) {
    for (int j = 1; j <= 2; ++j) {
      for (int i = 1; i <= kLevels; ++i) {
        SCOPED_TRACE(testing::Message() << "table " << t << " cell " << j << "," << i);
        CellTable& table = *tested_[t];
        table(j, i) = below;
        EXPECT_TRUE(sparse());
        // Restored before the next pass, so that one low cell alone must trigger the verdict.
        table(j, i) = kSparseThreshold;
        EXPECT_FALSE(sparse());
      }
    }
  }
}

TEST_F(SparseCellCheck, SmallTotalsAndCellsBeyondTheLevelsAreNotTested) {
  fill(counts_.tot1, 0.0);
  fill(counts_.tot0, 0.0);
  // With k = 4, the zeros go to level 5, which the check must ignore.
  for (CellTable* t : tested_) {
    (*t)(1, kLevels + 1) = 0.0;
    (*t)(2, kLevels + 1) = 0.0;
  }
  EXPECT_FALSE(sparse());
}

}  // namespace
}  // namespace gxeplan
