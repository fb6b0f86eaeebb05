#include "engine/sided_power.h"

#include <cmath>

#include "engine/evaluate_power.h"
#include "engine/normal_tail.h"

namespace gxeplan {

// The lower point mirrors zpow: the null standard error times -zalpha, less betaint, over
// the alternative standard error. At betaint = 0 the two tails are P(Z > zalpha) and
// P(Z < -zalpha), so the power is the level.
void add_lower_region(double betaint, double zalpha, PowerValues& values) {
  const double zlow = (-std::sqrt(values.varint0) * zalpha - betaint) / std::sqrt(values.varint1);
  double lower = 0.0;
  double upper = 0.0;
  double density = 0.0;
  cumnorm(zlow, lower, upper, density);
  values.power = values.power + lower;
}

bool evaluate_two_sided_power(const CellModel& model, double zalpha, double ntot,
                              ExpectedCounts& counts, PowerValues& values) {
  if (!evaluate_power(model, zalpha, ntot, counts, values)) return false;
  add_lower_region(model.betaint, zalpha, values);
  return true;
}

PowerEvaluation evaluation_for(Sides sides) {
  return sides == Sides::two ? evaluate_two_sided_power : evaluate_power;
}

bool evaluate_sided_power(Sides sides, const CellModel& model, double zalpha, double ntot,
                          ExpectedCounts& counts, PowerValues& values) {
  return evaluation_for(sides)(model, zalpha, ntot, counts, values);
}

}  // namespace gxeplan
