#pragma once
// The power of the interaction test for a study design at a total sample size: the
// expected cases and controls of every cell under both models, the information of the
// logistic model (1, x, z, x·z) under each, and the calculator's power formula on them.

#include "engine/design/design_model.h"
#include "engine/state/engine_state.h"

namespace gxeplan {

// Expected counts of the cells of a design at one total sample size, and the intercepts.
struct DesignCounts {
  double case1[kMaxDesignCells];  // cases with the interaction
  double case0[kMaxDesignCells];  // cases without it
  double ctl[kMaxDesignCells];    // controls, the same under both models
  double alpha1 = 0.0;
  double alpha0 = 0.0;
};

// The counts at ntot, both information matrices into values.info1 and values.info0, and
// interaction_power on them. Returns power_computable(values). For the calculator's design
// every operation is the calculator's, in its order, so that the results are its own bit
// for bit.
bool evaluate_design_power(const DesignModel& model, double zalpha, double ntot,
                           DesignCounts& counts, PowerValues& values);

// Expected cases and controls of every cell at ntot, and the intercepts: the reference
// cell's log odds, or the fits' for cells that do not follow the model exactly.
void design_counts(const DesignModel& model, double ntot, DesignCounts& counts);

// The expected information of the logistic model (1, x, z, x·z) with intercept alpha and
// interaction bint over the cell totals cases + controls.
InfoMatrix design_information(const DesignModel& model, const double* cases, const double* ctl,
                              double alpha, double bint);
// The same at the main effects betag and betae (the null model's fit to cells that do not
// follow the model exactly).
InfoMatrix design_information(const DesignModel& model, const double* cases, const double* ctl,
                              double alpha, double betag, double betae, double bint);

// True when some expected count of cases or controls, under either model, is below
// kSparseThreshold: in any cell of a discrete design, and in the sum over each genotype's
// nodes for a normal exposure.
bool design_sparse_check(const DesignModel& model, const DesignCounts& counts);

}  // namespace gxeplan
