#pragma once
// The power of the interaction test with both rejection regions.

#include "engine/sample_size_search.h"
#include "engine/state/engine_state.h"

namespace gxeplan {

// Which rejection regions count: the calculator's upper tail alone, or both tails.
enum class Sides { one, two };

// The lower rejection region added to values.power, from the variances and zalpha of the
// evaluation that values holds: P(Z < (-sqrt(varint0)·zalpha - betaint)/sqrt(varint1)).
void add_lower_region(double betaint, double zalpha, PowerValues& values);

// evaluate_power, then the lower rejection region added to values.power:
// P(Z > zpow) + P(Z < (-sqrt(varint0)·zalpha - betaint)/sqrt(varint1)). Returns
// power_computable(values). Everything but values.power is left as evaluate_power left it.
bool evaluate_two_sided_power(const CellModel& model, double zalpha, double ntot,
                              ExpectedCounts& counts, PowerValues& values);

// The evaluation that counts the given regions: evaluate_power or evaluate_two_sided_power.
PowerEvaluation evaluation_for(Sides sides);

// evaluation_for(sides) run once.
bool evaluate_sided_power(Sides sides, const CellModel& model, double zalpha, double ntot,
                          ExpectedCounts& counts, PowerValues& values);

}  // namespace gxeplan
