#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "engine/test_power.h"

#include "engine/normal_tail.h"

namespace gxeplan {

// The points are formed as the calculator forms zpow, (c - m)/s, and its mirror
// (-c - m)/s; the two tails are added upper first, as the calculator's table added the
// lower region to its power.
double tail_power(Tail tail, double c, double m, double s) {
  double lower = 0.0;
  double upper = 0.0;
  double density = 0.0;
  double power = 0.0;
  if (tail != Tail::lower) {
    cumnorm((c - m) / s, lower, upper, density);
    power = upper;
  }
  if (tail != Tail::upper) {
    cumnorm((-c - m) / s, lower, upper, density);
    power = tail == Tail::both ? power + lower : lower;
  }
  return power;
}

double test_size(Tail tail, double alpha) { return tail == Tail::both ? alpha : alpha / 2.0; }

}  // namespace gxeplan
