// The screening statistics as Wald statistics of their fitted estimates.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "engine/design/screening.h"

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

}  // namespace gxeplan
