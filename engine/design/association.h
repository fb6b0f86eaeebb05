#pragma once
// The association of the exposure with the coded genotype at the design's expected data,
// among the cases (the case-only estimate of the interaction) or among cases and controls
// pooled (a scan's correlation screening, Murcray, Lewinger and Gauderman, Am J Epidemiol
// 169, 2009): the slope of the model engine/design/case_only.h describes, fitted by
// maximum likelihood to the table of the sample, which it need not fit (the pooled table
// mixes two tilts of the controls' exposure; with a common disease the cases' table is not
// of its form either). For a normal exposure the least-squares slope of the exposure on
// the coding, its variance sigma²/(n·Sxx) with the residual variance.
//
// The influences (engine/design/estimate_influence.h) are those of the fitted model: one
// more subject of coding j at level l moves theta by J⁻¹·(d_j - mu_l), mu_l the fitted
// mean of d at the level, and J = Σ n_l·Cov_l(d) by that level's Cov_l(d) and by
// Σ n_l·dCov_l(d)/dtheta; a pooled subject moves the table alike whether case or control.
// An estimate of a sample holding a share T of the study's subjects (fcase for the cases,
// 1 pooled) has per subject of the study the variance q_T/T and influences scaled by 1/T
// (the estimate) and 1/T² (its variance).

#include "engine/design/design_model.h"
#include "engine/design/estimate_influence.h"

namespace gxeplan {

enum class AssociationSample {
  cases,   // the case-only estimate
  pooled,  // cases and controls together: the correlation screening's
};

// No fit of the model of levels takes more Newton steps than this; from theta = 0 it
// converges in five to ten.
inline constexpr int kMaxAssociationIterations = 100;
// The fit stops when no coefficient moves by more than this, relative to its size.
inline constexpr double kAssociationTolerance = 1e-13;

// False when the table has fewer than two codings or levels, the information is singular,
// the fit does not converge, or a value is not finite.
bool association_estimate(const DesignModel& model, AssociationSample sample,
                          EstimateInfluence& estimate);

}  // namespace gxeplan
