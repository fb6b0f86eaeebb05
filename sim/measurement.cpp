// The chances of the measurement, from the engine's own (engine/design/observed_model.h),
// so that the simulation draws what the asymptotic power assumes.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "sim/measurement.h"

#include <cmath>
#include <cstddef>

#include "engine/design/observed_model.h"

namespace gxeplan {

Measurement measurement_of(const DesignInput& design) {
  Measurement m;
  if (measured_without_error(design)) return m;
  m.exact = false;
  double frequency[kMaxGenotypes];
  m.genotypes = genotype_levels(design, frequency, m.coding);
  genotype_kernel(design, m.genotype);
  switch (design.exposure) {
    case ExposureKind::binary:
      m.levels = 2;
      m.control_exposure = {design.specificity, 1.0 - design.specificity, 1.0 - design.sensitivity,
                            design.sensitivity};
      m.case_exposure = {cases_specificity(design), 1.0 - cases_specificity(design),
                         1.0 - cases_sensitivity(design), cases_sensitivity(design)};
      break;
    case ExposureKind::quantiles:
      m.levels = static_cast<int>(design.k);
      m.control_exposure.resize(static_cast<std::size_t>(m.levels * m.levels));
      quantile_kernel(design, m.control_exposure.data());
      m.case_exposure = m.control_exposure;
      break;
    case ExposureKind::normal:
      m.error_sd = std::sqrt(1.0 / design.reliability - 1.0);
      break;
  }
  return m;
}

}  // namespace gxeplan
