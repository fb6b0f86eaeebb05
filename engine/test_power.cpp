#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "engine/test_power.h"

#include "engine/normal_tail.h"

namespace gxeplan {

std::string_view test_name(TestKind test) {
  switch (test) {
    case TestKind::wald_null:
      return "wald-null";
    case TestKind::wald:
      return "wald";
    case TestKind::lrt:
      return "lrt";
    case TestKind::case_only:
      return "case-only";
  }
  return "";
}

std::string_view tail_name(Tail tail) {
  switch (tail) {
    case Tail::upper:
      return "upper";
    case Tail::lower:
      return "lower";
    case Tail::both:
      return "both";
  }
  return "";
}

bool test_of(std::string_view name, TestKind& test) {
  for (TestKind t : {TestKind::wald_null, TestKind::wald, TestKind::lrt, TestKind::case_only}) {
    if (test_name(t) == name) {
      test = t;
      return true;
    }
  }
  return false;
}

bool tail_of(std::string_view name, Tail& tail) {
  for (Tail t : {Tail::upper, Tail::lower, Tail::both}) {
    if (tail_name(t) == name) {
      tail = t;
      return true;
    }
  }
  return false;
}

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
