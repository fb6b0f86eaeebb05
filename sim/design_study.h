#pragma once
// One simulated case-control study of a design beyond the calculator's: the cases and
// controls of a discrete design counted into its cells, or, for a normal exposure, each
// subject's genotype coding and exposure value.

#include <cstdint>
#include <random>
#include <vector>

#include "engine/design/design_model.h"
#include "sim/logistic_fit.h"
#include "sim/measurement.h"
#include "sim/simulated_study.h"

namespace gxeplan {

struct StudyRecords {
  std::vector<double> x;
  std::vector<double> z;
  std::vector<double> cases;
  std::vector<double> controls;
  bool grouped = true;    // one record per cell; individual subjects otherwise
  bool measured = false;  // z is a normal exposure's value

  FitRecords view() const {
    return {x.size(), x.data(), z.data(), cases.data(), controls.data(), grouped, measured};
  }
};

// Draws one study of the sizes from the built design model. A discrete design's cases are
// multinomial over the cells' case shares (wcase1·exp(a1)) and its controls over their
// shares among controls, as draw_study does for the calculator's cells. A normal exposure
// is drawn as it is defined, not on the quadrature's nodes: the genotypes multinomial
// (controls by their frequencies, cases by P(g)·exp(betag·x + b·mu + b²/2) with mu =
// theta·x the controls' mean and b = betae + betaint·x), then each control's exposure from
// N(mu, 1) and each case's from N(mu + b, 1), the cases of a genotype being again normal
// with the mean shifted by the slope of their log odds. False, drawing nothing, when the
// sizes have no case or no control or a weight is not usable.
//
// With a measurement that is not exact, model is the true design's and the study is what
// the analyst sees of it: a discrete design's cases (controls) of each true cell are
// spread multinomially over the measured cells by the chances of each measured genotype
// and level given the true ones (the cases' chances and the controls'), each measured
// cell a record of its coding analysed and its level; a normal exposure's subjects have
// their genotype measured by its chances given the true one, drawn multinomially per true
// genotype, and their exposure as W = Z + U, U drawn normal after Z.
bool draw_design_study(const DesignModel& model, const StudyDesign& sizes, std::mt19937_64& rng,
                       StudyRecords& records, const Measurement& measurement = {});

}  // namespace gxeplan
