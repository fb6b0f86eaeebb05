#pragma once
// The description of a study design: the genotype, from a carrier prevalence or from an
// allele frequency under Hardy-Weinberg proportions, with its coding; the exposure, as
// equally frequent quantiles, a binary exposure of a given prevalence or a standard normal
// one; the association of the coded genotype with the exposure among controls; the
// controls per case and the three odds ratios. The calculator's design is the carrier
// genotype with quantiles and no such association. A quantitative outcome takes the same
// genotype and exposure, drawn from the population rather than among controls, and the
// effects of a linear model in the trait's units in place of the odds ratios.

namespace gxeplan {

enum class GenotypeModel {
  carrier,    // two levels: carriers with prevalence probg among controls, coded 0 and 1
  dominant,   // three genotypes under HWE from maf, coded 1{g >= 1}
  recessive,  // coded 1{g = 2}
  additive,   // coded g = 0, 1, 2: per allele
};

enum class ExposureKind {
  quantiles,  // k equally frequent levels scored 0..k-1; the ORs span the whole range
  binary,     // exposed or not, prevalence exposure_prev among all controls
  normal,     // N(0, 1) among controls with x = 0; the ORs are per standard deviation
};

enum class Outcome {
  binary,        // a case-control study: cases and c controls per case, odds ratios
  quantitative,  // a continuous trait of subjects drawn from the population: a linear model
};

struct DesignInput {
  GenotypeModel genotype = GenotypeModel::carrier;
  double probg = 0.0;  // carrier prevalence among controls (carrier only)
  double maf = 0.0;    // minor (risk) allele frequency among controls (the HWE models)
  ExposureKind exposure = ExposureKind::quantiles;
  double k = 0.0;              // number of quantiles (quantiles only)
  double exposure_prev = 0.0;  // prevalence among all controls (binary only)
  // Odds ratio between the coded genotype and the exposure among controls: binary, the
  // exposure odds of controls with coding x are those of x = 0 times orge^x; normal, the
  // exposure's mean among controls is log(orge)·x. 1 (independence) for quantiles.
  double orge = 1.0;
  double c = 0.0;       // controls per case
  double oretb = 0.0;   // OR of exposure at x = 0 (quantiles: highest against lowest level)
  double orgtb = 0.0;   // OR per unit of the coding at the lowest exposure (z = 0)
  double orintb = 0.0;  // ratio of odds ratios, the interaction (quantiles: whole range)
  // The outcome, and for a quantitative one the model Y = b0 + beta_g·x + beta_e·z +
  // beta_ge·x·z + e, e ~ N(0, sd_residual²): the effects in the trait's units per unit of
  // the coding (at z = 0), of the exposure (at x = 0; quantiles: over the whole range, as
  // the odds ratios are) and of x·z (quantiles: over the whole range). The genotype and the
  // exposure, and orge, are then those of the whole sample.
  Outcome outcome = Outcome::binary;
  double beta_g = 0.0;
  double beta_e = 0.0;
  double beta_ge = 0.0;
  double sd_residual = 1.0;
};

// True for the calculator's own design, which the calculator's engine computes.
inline bool is_calculator_design(const DesignInput& d) {
  return d.outcome == Outcome::binary && d.genotype == GenotypeModel::carrier &&
         d.exposure == ExposureKind::quantiles && d.orge == 1.0;
}

}  // namespace gxeplan
