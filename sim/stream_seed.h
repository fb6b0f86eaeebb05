#pragma once
// The seed of a random stream from the seed of a run and a sequence of values, such as a
// design's: the same values give the same stream in any run of the same seed, whatever
// else the run holds or the order it takes them in.

#include <cstdint>

namespace gxeplan {

// splitmix64 (Steele, Lea and Flood, "Fast splittable pseudorandom number generators",
// OOPSLA 2014; constants of Vigna's splitmix64.c) used as a hash: each word goes into the
// state by exclusive or, and the state then steps as the generator's does (by its odd
// constant) and passes through the generator's output function. The output function is a bijection,
// so for one seed and one prefix of words distinct next words always give distinct states; between
// unrelated sequences two states agree with probability about 2^-64.
class StreamSeed {
 public:
  explicit StreamSeed(std::uint64_t seed) : state_(seed) {}

  // Adds a word; a double goes in as its bit pattern, with -0 read as +0 so that the
  // two zeros, equal as values, give one stream.
  StreamSeed& add(std::uint64_t word);
  StreamSeed& add(double value);

  std::uint64_t value() const { return state_; }

 private:
  std::uint64_t state_;
};

// The splitmix64 generator's output for the state z + its constant: the first output
// of the generator started at z.
std::uint64_t splitmix64(std::uint64_t z);

}  // namespace gxeplan
