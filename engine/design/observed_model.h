#pragma once
// The cells the analyst sees of a design measured with error or analysed with another
// coding, and the limit of the analyst's fit to them.
//
// The true design's cases and controls (its cells under the model with the interaction,
// and under the same model without it) are mapped, each subject by the chances of what
// is measured of it, onto the cells of what the analyst sees:
//  - a binary exposure is misclassified with the sensitivity and specificity of the
//    controls, and of the cases (their own where the error is differential);
//  - the levels of quantiles are cut from a measure of the normal score that underlies
//    them: the true level is the score's quantile among controls, the measured one the
//    measure's, and score and measure are bivariate normal with correlation
//    sqrt(reliability), the correlation of Z and W = Z + U when var Z / var W is the
//    reliability. The risk is constant within a true level, so that the score has the
//    same law within a level among cases as among controls: the misclassification of
//    the levels is the same in both (non-differential);
//  - a normal exposure is measured as W = Z + U, U normal with variance 1/reliability - 1:
//    within a true genotype W is normal with variance 1/reliability among controls and
//    among cases alike, the cases' mean shifted as Z's is, so that the measured cells
//    are nodes of a lattice of W with those densities;
//  - a proxy genotype in linkage disequilibrium r² with the causal locus, both biallelic
//    with the risk allele's frequency q among controls and the proxy's allele in phase
//    with it: the haplotypes carry the proxy's allele with chance q + r·(1 - q) beside the
//    risk allele and q·(1 - r) beside the other (D = r·q·(1 - q)), and the proxy's count
//    given the causal genotype is the sum of its two haplotypes' (Hardy-Weinberg), the
//    same among cases and controls, since the disease acts through the causal locus
//    alone;
//  - the cases follow the true genotype model (--true-genotype) and the analyst codes the
//    genotype seen by the coding analysed.
// The measured cells are then fitted by the model with the interaction (1, x, z, x·z)
// (engine/design/cell_fit.h), under both models, so that every test, its information and
// its spread at the fixed alternative are those of the analysis run on the data as they
// will be measured; for a two-level coding and a binary exposure the fit is saturated,
// its estimate the measured log ratio of odds ratios.

#include "engine/design/design_model.h"

namespace gxeplan {

// The cells the analyst sees and the limits of the analyst's fits, for a design measured
// with error; for a design measured without error, build_design_model itself, bit for
// bit. A normal exposure's lattice takes refinement as build_design_model's does.
DesignStatus build_analysed_model(const DesignInput& design, DesignModel& model,
                                  int refinement = 1);

// The design the cases follow: the true genotype model, nothing measured with error.
DesignInput true_design(const DesignInput& design);

// The chances of each measured genotype given the causal one, kernel[g][h], for a proxy
// of linkage disequilibrium r² (the identity for r² = 1 or the carrier genotype).
void genotype_kernel(const DesignInput& design, double (&kernel)[kMaxGenotypes][kMaxGenotypes]);

// The chances of each measured level of quantiles given the true one, kernel[i·k + j],
// for the design's reliability; k·k values.
void quantile_kernel(const DesignInput& design, double* kernel);

}  // namespace gxeplan
