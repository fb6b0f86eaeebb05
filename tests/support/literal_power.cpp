/*
 * Chains the engine's separate steps in the order their data requires: counts feeds both
 * information matrices, and these feed interaction_power.
 */
#include "tests/support/literal_power.h"

#include "engine/expected_counts.h"
#include "engine/information_matrix.h"
#include "engine/interaction_power.h"

namespace gxeplan {

bool literal_evaluate_power(const CellModel& model, double zalpha, double ntot,
                            ExpectedCounts& counts, PowerValues& values) {
  expected_counts(model, ntot, counts);
  values.info1 = information_matrix(model, counts.tot1, counts.alpha1, model.betaint);
  // The null matrix pairs tot0 and alpha0 with betaint0, not betaint.
  values.info0 = information_matrix(model, counts.tot0, counts.alpha0, model.betaint0);
  interaction_power(values.info1, values.info0, model.betaint, zalpha, values);
  return power_computable(values);
}

}  // namespace gxeplan
