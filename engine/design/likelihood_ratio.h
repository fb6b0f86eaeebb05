#pragma once
// The expected likelihood-ratio statistic of the interaction: the deviance between the
// model with the interaction, which the alternative's expected counts follow exactly, and
// the model without it (intercept, genotype, exposure) fitted to those same counts by
// maximum likelihood.

#include "engine/design/design_model.h"

namespace gxeplan {

// No fit takes more Newton steps than this; from the alternative's own main effects it
// converges in four to eight.
inline constexpr int kMaxRatioFitIterations = 100;
// The fit stops when no coefficient moves by more than this, relative to its size (absolute
// below 1): the statistic is then exact to about 1e-20 per subject.
inline constexpr double kRatioFitTolerance = 1e-12;

struct RatioStatistic {
  bool fitted = false;       // the fit converged and the statistic is finite
  double per_subject = 0.0;  // the statistic at a total of one subject: it grows with the total
  int iterations = 0;
};

// The statistic of the built model per subject of the sample. The expected counts, and so
// the statistic, are proportional to the total, while the fitted coefficients do not depend
// on it: the statistic at a total n is n·per_subject.
RatioStatistic likelihood_ratio(const DesignModel& model);

}  // namespace gxeplan
