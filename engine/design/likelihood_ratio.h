#pragma once
// The expected likelihood-ratio statistic of the interaction: the deviance between the
// model with the interaction, which the alternative's expected counts follow exactly, and
// the model without it (intercept, genotype, exposure) fitted to those same counts by
// maximum likelihood; for the joint test of the genotype's main effect and the
// interaction, the deviance from the model of the intercept and the exposure alone.

#include "engine/design/design_model.h"

namespace gxeplan {

// No fit takes more Newton steps than this; from the alternative's own main effects it
// converges in four to eight.
inline constexpr int kMaxRatioFitIterations = 100;
// The fit stops when no coefficient moves by more than this, relative to its size (absolute
// below 1): the statistic is then exact to about 1e-20 per subject.
inline constexpr double kRatioFitTolerance = 1e-12;

// The model fitted to the alternative's expected counts.
enum class RatioModel {
  no_interaction,  // (1, x, z): the null model of the tests of the interaction
  exposure_only,   // (1, z): the null model of the joint test
  genotype_only,   // (1, x): the marginal model of a scan's screening on the genotype
};

struct RatioStatistic {
  bool fitted = false;       // the fit converged and the statistic is finite
  double per_subject = 0.0;  // the statistic at a total of one subject: it grows with the total
  int iterations = 0;
  // The fitted intercept, genotype slope and exposure slope (the genotype's 0 for the
  // model of the exposure alone, the exposure's for the model of the genotype alone): the
  // limit of the null model's fit to studies of the alternative.
  double beta[3] = {};
};

// The statistic of the built model per subject of the sample. The expected counts, and so
// the statistic, are proportional to the total, while the fitted coefficients do not depend
// on it: the statistic at a total n is n·per_subject.
RatioStatistic likelihood_ratio(const DesignModel& model,
                                RatioModel fitted = RatioModel::no_interaction);

}  // namespace gxeplan
