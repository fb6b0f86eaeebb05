#pragma once
// What is measured of each subject of a simulated study of a design measured with error
// (engine/design/observed_model.h): the study is drawn from the true design, then each
// subject's measured genotype and exposure are drawn from the chances of the measurement
// given the true ones, and the analysis sees the measured ones alone.

#include <cstdint>
#include <random>
#include <vector>

#include "engine/design/design_input.h"
#include "engine/design/design_model.h"

namespace gxeplan {

struct Measurement {
  // Nothing is measured with error: the study is the true design's, drawn as it always
  // was.
  bool exact = true;
  int genotypes = 0;
  // P(measured genotype h | true genotype g), genotype[g][h].
  double genotype[kMaxGenotypes][kMaxGenotypes] = {};
  // The coding analysed of each measured genotype.
  double coding[kMaxGenotypes] = {};
  // Levels (binary, quantiles): P(measured j | true i) at [i·levels + j], among cases and
  // among controls.
  int levels = 0;
  std::vector<double> case_exposure;
  std::vector<double> control_exposure;
  // A normal exposure: the standard deviation of U in W = Z + U, sqrt(1/reliability - 1).
  double error_sd = 0.0;
};

// The measurement of a design; exact for a design measured without error.
Measurement measurement_of(const DesignInput& design);

}  // namespace gxeplan
