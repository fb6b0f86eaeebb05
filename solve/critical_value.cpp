// Boost.Math's normal quantile (boost/math/distributions/normal.hpp), the inverse of the
// complementary error function, accurate to a few ulps over the whole range of doubles.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "solve/critical_value.h"

#include <boost/math/distributions/normal.hpp>
#include <cmath>
#include <stdexcept>

#include "engine/state/engine_state.h"

namespace gxeplan {

bool critical_value(double alpha, double& z) {
  if (alpha >= 1.0 || !(alpha > 0.0)) return false;
  // Boost gives 1.9599639845400545 at 0.025, two ulps below the calculator's constant;
  // the calculator's own value keeps the default table identical to the calculator.
  if (alpha == kDefaultAlpha) {
    z = kZalpha;
    return true;
  }
  try {
    z = boost::math::quantile(boost::math::complement(boost::math::normal(), alpha / 2.0));
  } catch (const std::exception&) {
    // An alpha/2 that underflows to 0 has no finite quantile.
    return false;
  }
  return true;
}

bool portable_critical_value(double alpha, double& z) {
  if (alpha >= 1.0 || !(alpha > 0.0)) return false;
  using Double = boost::math::policies::policy<boost::math::policies::promote_double<false>>;
  try {
    z = boost::math::quantile(
        boost::math::complement(boost::math::normal_distribution<double, Double>(), alpha / 2.0));
  } catch (const std::exception&) {
    return false;
  }
  return std::isfinite(z);
}

}  // namespace gxeplan
