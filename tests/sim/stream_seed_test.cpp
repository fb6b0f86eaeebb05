#include "sim/stream_seed.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace gxeplan {
namespace {

// The first three outputs of splitmix64 started at 0, from Vigna's splitmix64.c (checked
// with a transcription of it in Python's arbitrary-precision integers): the generator's
// state after n steps is n times its constant.
TEST(StreamSeed, MixesAsTheSplitmix64Generator) {
  constexpr std::uint64_t kGamma = 0x9e3779b97f4a7c15;
  EXPECT_EQ(splitmix64(0), 0xe220a8397b1dcdafu);
  EXPECT_EQ(splitmix64(kGamma), 0x6e789e6aa1b965f4u);
  EXPECT_EQ(splitmix64(2 * kGamma), 0x06c45d188009454fu);
  EXPECT_EQ(StreamSeed(5).add(std::uint64_t{9}).value(), splitmix64(5 ^ 9));
}

TEST(StreamSeed, DependsOnEveryValueTheirOrderAndTheSeed) {
  std::set<std::uint64_t> seen;
  for (std::uint64_t seed : {0u, 1u, 12345u}) {
    for (int a = 0; a < 30; ++a) {
      for (int b = 0; b < 30; ++b) {
        seen.insert(StreamSeed(seed).add(0.5 * a).add(0.25 * b).value());
      }
    }
  }
  EXPECT_EQ(seen.size(), 3u * 30u * 30u);
  EXPECT_NE(StreamSeed(1).add(1.0).add(2.0).value(), StreamSeed(1).add(2.0).add(1.0).value());
}

TEST(StreamSeed, ReadsTheTwoZerosAsOne) {
  EXPECT_EQ(StreamSeed(3).add(-0.0).value(), StreamSeed(3).add(0.0).value());
  EXPECT_NE(StreamSeed(3).add(0.0).value(), StreamSeed(3).add(1e-300).value());
}

}  // namespace
}  // namespace gxeplan
