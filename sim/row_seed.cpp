#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "sim/row_seed.h"

namespace gxeplan {

std::uint64_t row_seed(std::uint64_t seed, std::uint64_t row) {
  constexpr std::uint64_t kGamma = 0x9e3779b97f4a7c15;  // 2^64 / golden ratio, odd
  std::uint64_t z = seed + (row + 1) * kGamma;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
  z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
  return z ^ (z >> 31);
}

}  // namespace gxeplan
