// The screening statistics as Wald statistics of their fitted estimates.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "engine/design/screening.h"

#include <cmath>
#include <cstddef>

#include "engine/design/association.h"
#include "engine/design/estimate_influence.h"
#include "engine/design/likelihood_ratio.h"

namespace gxeplan {

bool marginal_influence(const DesignModel& model, StatisticInfluence& influence) {
  const RatioStatistic fit = likelihood_ratio(model, RatioModel::genotype_only);
  EstimateInfluence estimate;
  return logistic_estimate(model, LogisticModel::genotype_only, fit, estimate) &&
         wald_statistic(estimate, influence);
}

bool correlation_influence(const DesignModel& model, StatisticInfluence& influence) {
  EstimateInfluence estimate;
  return association_estimate(model, AssociationSample::pooled, estimate) &&
         wald_statistic(estimate, influence);
}

double screening_null_correlation(const DesignModel& model) {
  const UnitData data = unit_data(model);
  const auto cells = static_cast<std::size_t>(model.cells);
  double n = 0.0, cases = 0.0, z = 0.0;
  for (std::size_t m = 0; m < cells; ++m) {
    n += data.cases[m] + data.ctl[m];
    cases += data.cases[m];
    z += (data.cases[m] + data.ctl[m]) * model.cell[m].z;
  }
  const double dbar = cases / n;
  const double zbar = z / n;
  // Centred sums in a second pass: the exposure's mean need not be near 0.
  double szz = 0.0, sdz = 0.0;
  for (std::size_t m = 0; m < cells; ++m) {
    const double dz = model.cell[m].z - zbar;
    szz += (data.cases[m] + data.ctl[m]) * dz * dz;
    sdz += data.cases[m] * (1.0 - dbar) * dz - data.ctl[m] * dbar * dz;
  }
  const double sdd = n * dbar * (1.0 - dbar);
  if (!(sdd > 0.0) || !(szz > 0.0)) return std::nan("");
  const double r = sdz / std::sqrt(sdd * szz);
  // A design without any association of disease and exposure rounds to some 1e-17: taken
  // as none, so that its chisq figures are those of the plain sum of squares, bit for bit.
  return std::fabs(r) < kNoCorrelation ? 0.0 : r;
}

}  // namespace gxeplan
