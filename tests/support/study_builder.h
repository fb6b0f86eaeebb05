#pragma once
// Studies for the engine tests, and their cell models.

#include "engine/cell_model.h"
#include "engine/design/design_input.h"
#include "engine/state/engine_state.h"
#include "engine/state/study_input.h"

namespace gxeplan {

struct StudyParams {
  double k;
  double probg;
  double c;
  double oretb;
  double orgtb;
  double orintb;
};

inline StudyInput make_study(const StudyParams& s) {
  StudyInput study;
  study.k = s.k;
  study.probg = s.probg;
  study.c = s.c;
  study.oretb = s.oretb;
  study.orgtb = s.orgtb;
  study.orintb = s.orintb;
  return study;
}

// The same study as a design: the carrier genotype by quantiles.
inline DesignInput make_design(const StudyParams& s) {
  DesignInput d;
  d.k = s.k;
  d.probg = s.probg;
  d.c = s.c;
  d.oretb = s.oretb;
  d.orgtb = s.orgtb;
  d.orintb = s.orintb;
  return d;
}

inline CellModel make_model(const StudyParams& s) {
  CellModel model;
  build_cell_model(make_study(s), model);
  return model;
}

// k = 2, probg 0.5, c 1 and every odds ratio 1: every cell holds a quarter of the sample.
inline constexpr StudyParams kBalancedStudy{2, 0.5, 1, 1, 1, 1};

// The genotype and the exposure of a test's design as the tests give them: the genotype by
// its frequency (a carrier's prevalence, otherwise the allele frequency) and the exposure
// by its number of quantiles or its prevalence (nothing for a normal one).
inline void set_genotype_and_exposure(DesignInput& d, GenotypeModel genotype, double p,
                                      ExposureKind exposure, double k_or_prevalence) {
  d.genotype = genotype;
  (genotype == GenotypeModel::carrier ? d.probg : d.maf) = p;
  d.exposure = exposure;
  if (exposure == ExposureKind::quantiles) d.k = k_or_prevalence;
  if (exposure == ExposureKind::binary) d.exposure_prev = k_or_prevalence;
}

}  // namespace gxeplan
