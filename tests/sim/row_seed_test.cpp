#include "sim/row_seed.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace gxeplan {
namespace {

// The first three outputs of splitmix64 started at 0, from Vigna's splitmix64.c (checked
// with a transcription of it in Python's arbitrary-precision integers).
TEST(RowSeed, IsTheSplitmix64SequenceOfTheSeed) {
  EXPECT_EQ(row_seed(0, 0), 0xe220a8397b1dcdafu);
  EXPECT_EQ(row_seed(0, 1), 0x6e789e6aa1b965f4u);
  EXPECT_EQ(row_seed(0, 2), 0x06c45d188009454fu);
}

TEST(RowSeed, DiffersPerRowAndPerSeed) {
  std::set<std::uint64_t> seen;
  for (std::uint64_t seed : {0u, 1u, 12345u}) {
    for (std::uint64_t row = 0; row < 1000; ++row) seen.insert(row_seed(seed, row));
  }
  EXPECT_EQ(seen.size(), 3000u);
}

}  // namespace
}  // namespace gxeplan
