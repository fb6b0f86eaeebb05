#pragma once
// The design of a quantitative trait (Outcome::quantitative): the genotype coding x and the
// exposure z of N subjects drawn from the population, and the linear model
//
//   Y = b0 + beta_g·x + beta_e·z + beta_ge·x·z + e,   e ~ N(0, sigma²).
//
// Given the covariates v = (1, x, z, x·z) of the sample, the least-squares estimate of
// beta_ge has variance sigma²·[(VᵀV)⁻¹]₄₄ and its t statistic is non-central t with N - 4
// degrees of freedom and non-centrality beta_ge/(sigma·sqrt([(VᵀV)⁻¹]₄₄)), exactly, for
// every design. As VᵀV/N tends to M = E(vvᵀ), the interaction's information per subject
// and unit of sigma² is I = 1/[M⁻¹]₄₄ = E(g²), g the efficient covariate (x·z less its
// projection on 1, x and z in the population), and the non-centrality beta_ge·sqrt(N·I)/
// sigma. Likewise the F statistic of beta_g and beta_ge together has 2 and N - 4 degrees
// of freedom and non-centrality N·E(r²)/sigma², r = beta_g·x + beta_ge·x·z less its
// projection on 1 and z.
//
// Over the samples the sample's information moves about I. N times it is the residual sum of
// squares of x·z on 1, x and z in the sample, gᵀ(1 - H)g with H the sample's projection:
// its first-order (influence function) change for one more subject of covariates v is
// g² - I, so that its variance is N·Var(g²), and its mean is N·I less E(gᵀHg), which to
// first order is tr(M₃⁻¹·E(g²·v₃v₃ᵀ)), v₃ = (1, x, z) (the residual's N - 3 degrees of
// freedom when g² is independent of v₃, more for the heavy tails of a rare genotype or a
// skewed exposure); the joint test's likewise with r and (1, z). solve/linear_power.h
// turns these into the non-centrality's mean and spread at a fixed alternative.
//
// The population is held as points with shares: the genotypes by their frequencies, and
// within a genotype the k equally frequent quantiles scored 0..k-1, or the unexposed and
// the exposed at the genotype's prevalence of exposure, or for a normal exposure (mean
// log(orge)·x and variance 1, as among the controls of a case-control design) the
// three-point Gauss-Hermite rule, mean and mean ± sqrt(3) with shares 2/3 and 1/6 each,
// whose moments of z agree with the normal's up to the fifth. Every quantity here is a
// moment of degree at most four in z, so the points give it exactly.

#include "engine/design/design_input.h"
#include "engine/design/design_model.h"
#include "engine/state/tables.h"

namespace gxeplan {

inline constexpr int kMaxLinearPoints = kMaxGenotypes * kMaxLevels;

// Without default values: build_linear_model writes every point it counts, and a model's
// 300 points are not zeroed first each time one is made (10 KB, a quarter of a power's
// time).
struct LinearPoint {
  int genotype;  // g: 0 and 1 (carrier), or 0, 1, 2 copies of the risk allele
  double x;      // the coding of the genotype
  double z;      // the exposure's score, 0 or 1, or a node of the normal's rule
  double share;
};

struct LinearModel {
  int points = 0;
  int genotypes = 0;
  bool continuous = false;  // a normal exposure: the points of a genotype are its rule's
  // Each genotype's frequency and coding, the log of orge, the exposure's levels (k for
  // quantiles, 2 for a binary exposure) and each genotype's prevalence of exposure: what
  // a simulated study draws its subjects from.
  double frequency[kMaxGenotypes] = {};
  double coding[kMaxGenotypes] = {};
  double theta = 0.0;
  int levels = 0;
  double exposed[kMaxGenotypes] = {};
  // The model's effects per unit of the coding, of z and of x·z (quantiles: the design's
  // over the whole range divided by k - 1, as the odds ratios' logs are), and sigma.
  double beta_g = 0.0;
  double beta_e = 0.0;
  double beta_ge = 0.0;
  double sigma = 1.0;
  LinearPoint point[kMaxLinearPoints];  // the first `points` of them
};

// Builds the points of a validated design (each value inside its rule); not computable when
// an exposure prevalence cannot be formed.
DesignStatus build_linear_model(const DesignInput& design, LinearModel& model);

// An information per subject and unit of sigma², and its first-order variance per subject.
struct LinearInformation {
  bool computed = false;  // false when the covariates leave the coefficients unidentified
  double information = 0.0;
  double variance = 0.0;  // Var(g²) or Var(r²): the sample's information has this over N
  // tr(M₃⁻¹·E(g²·v₃v₃ᵀ)) (or its joint test's): what the sample's projection takes from N
  // times the information, on average.
  double projected = 0.0;
};

// The interaction's: I = E(g²) and Var(g²).
LinearInformation interaction_information(const LinearModel& model);

// The joint test's: E(r²) and Var(r²) for r = beta_g·x + beta_ge·x·z less its projection
// on 1 and z, so that the non-centrality is N·E(r²)/sigma²; 0 without either effect.
LinearInformation joint_information(const LinearModel& model);

// Whether some point of a discrete exposure (some genotype, for a normal one) is expected
// to hold fewer than kSparseThreshold of n subjects.
bool linear_sparse_check(const LinearModel& model, double n);

}  // namespace gxeplan
