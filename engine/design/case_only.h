#pragma once
// The case-only test: among the cases, the slope of the logistic model of a two-level
// genotype coding on the exposure. With genotype and exposure independent among controls,
// P(x = 1 | z, case) is logistic in z with slope betaint itself, whatever the main
// effects (Piegorsch, Weinberg and Taylor, Statistics in Medicine 13, 1994); the test
// rests on that independence, so it needs OR_GE = 1 and a coding of 0 and 1.

#include "engine/design/design_model.h"

namespace gxeplan {

// Whether the built design has a two-level coding: every cell's x is 0 or 1.
bool has_two_level_coding(const DesignModel& model);

// The variance of the case-only slope from the cases' expected counts per cell: the
// inverse information of the model (1, z) fitted to the coding among the cases,
// gathering the cells of one exposure level over the genotypes. Not a number when the
// information is singular.
double case_only_variance(const DesignModel& model, const double* cases);

}  // namespace gxeplan
