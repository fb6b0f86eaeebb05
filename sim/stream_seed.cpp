/*
 * Hashes a seed and successive words into one 64-bit state, each result feeding the next step, so
 * the order of the words matters.
 */
#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "sim/stream_seed.h"

#include <bit>

namespace gxeplan {

std::uint64_t splitmix64(std::uint64_t z) {
  constexpr std::uint64_t kGamma = 0x9e3779b97f4a7c15;  // 2^64 / golden ratio, odd
  z += kGamma;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
  z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
  return z ^ (z >> 31);
}

StreamSeed& StreamSeed::add(std::uint64_t word) {
  state_ = splitmix64(state_ ^ word);
  return *this;
}

StreamSeed& StreamSeed::add(double value) {
  // Both zeros compare equal to 0.0; a NaN does not and keeps its bits.
  return add(std::bit_cast<std::uint64_t>(value == 0.0 ? 0.0 : value));
}

}  // namespace gxeplan
