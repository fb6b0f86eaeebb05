#pragma once
// The seeds of the random streams of the rows of a simulated table.

#include <cstdint>

namespace gxeplan {

// The seed of row's random stream: output number row + 1 of the splitmix64 generator
// started at seed (Steele, Lea and Flood, "Fast splittable pseudorandom number
// generators", OOPSLA 2014; constants of Vigna's splitmix64.c). Distinct rows of one
// seed always get distinct values, since the generator's state steps by an odd constant
// and its output function is a bijection.
std::uint64_t row_seed(std::uint64_t seed, std::uint64_t row);

}  // namespace gxeplan
