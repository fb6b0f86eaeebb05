#pragma once
// Fixed-width number fields, as the calculator's report writes them, and the planning
// tool's text table writes its powers.

#include <cstdint>
#include <string>

namespace gxeplan {

// x rounded half up (away from zero) on its exact decimal value to d decimals, with no
// digit before the point when the rounded magnitude is below 1, right-justified in w
// characters; w asterisks when it does not fit or is not a finite number.
std::string fixed_field(double x, int w, int d);

// n right-justified in w characters; w asterisks when it does not fit.
std::string int_field(std::int64_t n, int w);

}  // namespace gxeplan
