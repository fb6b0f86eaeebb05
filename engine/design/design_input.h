#pragma once
// The description of a study design: the genotype, from a carrier prevalence or from an
// allele frequency under Hardy-Weinberg proportions, with its coding; the exposure, as
// equally frequent quantiles, a binary exposure of a given prevalence or a standard normal
// one; the association of the coded genotype with the exposure among controls; the
// controls per case and the three odds ratios. The calculator's design is the carrier
// genotype with quantiles and no such association.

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
  // Where the genotype and exposure frequencies and orge hold: among controls (false, the
  // calculator's reading), or in the population the cases and controls are drawn from
  // (true). The two agree for a rare disease; for a common one, the disease's prevalence
  // in the population (0 for a rare disease) sets the controls' shares, which then carry
  // an association the population does not have.
  bool population = false;
  double prevalence = 0.0;
};

// True for the calculator's own design, which the calculator's engine computes.
inline bool is_calculator_design(const DesignInput& d) {
  return d.genotype == GenotypeModel::carrier && d.exposure == ExposureKind::quantiles &&
         d.orge == 1.0 && !(d.population && d.prevalence > 0.0);
}

}  // namespace gxeplan
