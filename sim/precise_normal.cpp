#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "sim/precise_normal.h"

#include <numbers>

#include "sim/boost_math.h"

// Boost.Math's erfc is its own rational approximations and exp, which every face's C
// library rounds alike; the C library's erfc is not (glibc's and musl's differ in the
// last bit for some arguments).

namespace gxeplan {

double precise_upper_normal(double z) {
  return 0.5 * boost::math::erfc(z / std::numbers::sqrt2, InDouble());
}

double precise_lower_normal(double z) {
  return 0.5 * boost::math::erfc(-z / std::numbers::sqrt2, InDouble());
}

}  // namespace gxeplan
