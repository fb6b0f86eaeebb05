// Boost.Math's normal quantile (boost/math/distributions/normal.hpp), the inverse of the
// complementary error function, accurate to a few ulps over the whole range of doubles.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "solve/critical_value.h"

#include <cmath>
#include <stdexcept>

#include "engine/state/engine_state.h"
#include "sim/boost_math.h"

namespace gxeplan {

bool critical_value(double alpha, double& z) {
  if (alpha >= 1.0 || !(alpha > 0.0)) return false;
  // Boost gives 1.9599639845400545 at 0.025, two ulps below the calculator's constant;
  // the calculator's own value keeps the default table identical to the calculator.
  if (alpha == kDefaultAlpha) {
    z = kZalpha;
    return true;
  }
  double quantile = 0.0;
  try {
    quantile = boost::math::quantile(
        boost::math::complement(boost::math::normal_distribution<double, InDouble>(), alpha / 2.0));
  } catch (const std::exception&) {
    // An alpha/2 that underflows to 0 has no finite quantile.
    return false;
  }
  if (!std::isfinite(quantile)) return false;
  z = quantile;
  return true;
}

}  // namespace gxeplan
