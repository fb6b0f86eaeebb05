#pragma once
// The cells of a study design: every genotype crossed with every exposure level (or, for a
// normal exposure, every node of its quadrature), each with its covariates, its share
// among controls and its weight among cases under the model with the interaction and
// under the same model without it. Like the calculator's cell model, it does not depend on
// the sample size: one model serves every evaluation of a search. For the calculator's own
// design every value is formed by the calculator's operations in the calculator's order,
// so that the evaluation reproduces the calculator's results bit for bit.

#include "engine/design/design_input.h"
#include "engine/state/tables.h"

namespace gxeplan {

inline constexpr int kMaxGenotypes = 3;
// Quadrature nodes of one genotype of a normal exposure: enough for a step of 0.5 over the
// span the densities need at any odds ratio per SD up to about e^4 (see normal_step), and
// the same again for the finer rule that checks it.
inline constexpr int kMaxNormalNodes = 200;
inline constexpr int kMaxDesignCells = kMaxGenotypes * 2 * kMaxNormalNodes;
static_assert(kMaxDesignCells >= kMaxGenotypes * kMaxLevels);

struct DesignCell {
  int genotype = 0;  // g: 0 and 1 (carrier), or 0, 1, 2 copies of the risk allele
  double x = 0.0;    // the coding of the genotype
  double z = 0.0;    // the exposure: its score, 0 or 1, or the value at a quadrature node
  // The exposure level: its score, or the node's place on the lattice of steps from 0, the
  // same in every genotype whose controls' mean is 0, so that the cells of one exposure
  // value can be gathered across genotypes.
  int level = 0;
  double share = 0.0;   // share among controls: P(z | x)·P(g), in that order
  double wcase1 = 0.0;  // case weight with the interaction, share·exp(predictor)
  double wcase0 = 0.0;  // case weight without it, the main effects kept
};

struct DesignModel {
  int cells = 0;
  int genotypes = 0;
  bool continuous = false;  // a normal exposure: each genotype's cells are quadrature nodes
  int reference = 0;        // the cell with x = 0 and z = 0, whose odds give the intercept
  double betag = 0.0;       // log OR per unit of the coding at z = 0
  double betae = 0.0;       // log OR per unit of z at x = 0
  double betaint = 0.0;     // log ratio of odds ratios per unit of x·z
  double betaint0 = 0.0;    // the model without interaction (0 when exact)
  double fcase = 0.0;       // cases' share of the sample, 1/(c + 1)
  double a1 = 0.0;          // log of 1 over the sum of wcase1
  double a0 = 0.0;
  // Each genotype's frequency among controls and its coding, and the log of orge, from
  // which a normal exposure's individual values are drawn.
  double frequency[kMaxGenotypes] = {};
  double coding[kMaxGenotypes] = {};
  double theta = 0.0;
  // Whether the cells' case weights follow the model (1, x, z, x·z) with the coefficients
  // above exactly, under both models: a design seen as it is. Its fitted probabilities
  // are then the cells' own shares of cases, its fitted intercepts the reference cell's
  // log odds, and the null model's main effects those of the model with the interaction.
  // The cells of a design seen with error or analysed with another coding
  // (engine/design/observed_model.h) are not exact: the coefficients are then the limits
  // of the analyst's fits (engine/design/cell_fit.h) to the cells' expected data under
  // each model, the intercepts fit_alpha1 and fit_alpha0 at a total of one subject.
  bool exact = true;
  double fit_alpha1 = 0.0;
  double fit_alpha0 = 0.0;
  double betag0 = 0.0;  // the null's main effects: betag and betae when exact
  double betae0 = 0.0;
  // A common disease in a population where the frequencies hold (DesignInput::population):
  // the controls' shares are the population's times 1 - P(case), P(case) = expit(intercept
  // + the predictor with the interaction), the intercept giving the prevalence; genotype
  // and exposure are then associated among controls (frequency holds the controls').
  bool prevalent = false;
  double intercept = 0.0;
  DesignCell cell[kMaxDesignCells];
};

enum class DesignStatus {
  built,
  not_computable,  // a weight or a sum is not finite, or the design has no cell
};

// Builds the cells of a validated design (each value inside its rule); a normal exposure
// is integrated with the step of its rule (refinement 1) or half of it (refinement 2, to
// check the rule). Cells run genotype outside, exposure inside.
DesignStatus build_design_model(const DesignInput& design, DesignModel& model, int refinement = 1);

// The genotype frequencies among controls and their coding, genotype by genotype;
// returns the number of genotypes.
int genotype_levels(const DesignInput& design, double* frequency, double* coding);

// The exposure prevalence among controls with x = 0 for which the prevalence among all
// controls is the design's, when the exposure odds grow by orge per unit of x; the
// design's itself when orge = 1.
double base_exposure_prevalence(const DesignInput& design);

}  // namespace gxeplan
