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
  // Coded by two indicators, 1{g = 1} and 1{g = 2}: two genotype effects and two
  // interaction terms, tested together (engine/design/two_terms.h).
  codominant,
};

// The genotype model the cases follow, when it is not the one analysed: the analyst fits
// the coding of --genotype while the true odds ratios are per unit of this one's coding.
enum class TrueGenotype {
  analysed,  // the coding analysed (additive for a codominant analysis, which has no one OR)
  dominant,
  recessive,
  additive,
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

  // What the analyst sees of the design (engine/design/observed_model.h); each default is
  // the value without error, which leaves every figure as it is without them.
  // A binary exposure's classification among controls, and among cases too unless the
  // cases' own is given (differential error): P(measured exposed | exposed) and
  // P(measured unexposed | unexposed).
  double sensitivity = 1.0;
  double specificity = 1.0;
  // The cases' own; 0 when not given, the controls' values then holding for them.
  double case_sensitivity = 0.0;
  double case_specificity = 0.0;
  // Normal: var Z / var W of the measure W = Z + U, U normal and independent of Z and of
  // the disease. Quantiles: the levels are cut from such a measure of a normal score
  // underlying them, whose correlation with the score is sqrt(reliability).
  double reliability = 1.0;
  // The squared correlation r² between the alleles of the causal locus and of the proxy
  // genotyped in its place, of the same allele frequency (the allele models).
  double genotype_r2 = 1.0;
  TrueGenotype true_genotype = TrueGenotype::analysed;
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
  // Where the genotype and exposure frequencies and orge hold: among controls (false, the
  // calculator's reading), or in the population the cases and controls are drawn from
  // (true). The two agree for a rare disease; for a common one, the disease's prevalence
  // in the population (0 for a rare disease) sets the controls' shares, which then carry
  // an association the population does not have.
  bool population = false;
  double prevalence = 0.0;

  // Every field, as declared (a cache of built designs keys on it).
  bool operator==(const DesignInput&) const = default;
};

// The cases' sensitivity and specificity: their own, or the controls'.
inline double cases_sensitivity(const DesignInput& d) {
  return d.case_sensitivity > 0.0 ? d.case_sensitivity : d.sensitivity;
}
inline double cases_specificity(const DesignInput& d) {
  return d.case_specificity > 0.0 ? d.case_specificity : d.specificity;
}

// The genotype model the cases follow: the one named, or the one analysed (additive for a
// codominant analysis).
inline GenotypeModel true_genotype_model(const DesignInput& d) {
  switch (d.true_genotype) {
    case TrueGenotype::dominant:
      return GenotypeModel::dominant;
    case TrueGenotype::recessive:
      return GenotypeModel::recessive;
    case TrueGenotype::additive:
      return GenotypeModel::additive;
    case TrueGenotype::analysed:
      break;
  }
  return d.genotype == GenotypeModel::codominant ? GenotypeModel::additive : d.genotype;
}

// True when the analyst sees the design as it is: no error of the exposure or the
// genotype, and the coding analysed the cases' own (one that a codominant analysis, of
// two terms, never is).
inline bool measured_without_error(const DesignInput& d) {
  return d.sensitivity == 1.0 && d.specificity == 1.0 && cases_sensitivity(d) == 1.0 &&
         cases_specificity(d) == 1.0 && d.reliability == 1.0 && d.genotype_r2 == 1.0 &&
         true_genotype_model(d) == d.genotype;
}

// True for the calculator's own design, which the calculator's engine computes.
inline bool is_calculator_design(const DesignInput& d) {
  return d.outcome == Outcome::binary && d.genotype == GenotypeModel::carrier &&
         d.exposure == ExposureKind::quantiles && d.orge == 1.0 && measured_without_error(d) &&
         !(d.population && d.prevalence > 0.0);
}

}  // namespace gxeplan
