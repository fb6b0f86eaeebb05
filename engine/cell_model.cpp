// The cell model: per-step log odds ratios, the control distribution over the 2·k cells,
// the design matrix and the case weights of the alternative and the null model.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "engine/cell_model.h"

#include <cmath>

#include "engine/levels.h"

namespace gxeplan {

// Every operation keeps the order written here (the power before the logarithm, the
// cell number in real arithmetic, the terms of the predictor in this order) so that the
// results are reproduced bit for bit.
void build_cell_model(const StudyInput& study, CellModel& model) {
  // The tables hold kMaxLevels levels and the dialogue refuses a larger k; cutting k here
  // keeps every cell number of the design matrix inside its table all the same.
  model.k = study.k > static_cast<double>(kMaxLevels) ? static_cast<double>(kMaxLevels) : study.k;
  const double k = model.k;
  const int levels = level_count(k);

  model.betae = std::log(std::pow(study.oretb, 1.0 / (k - 1.0)));
  model.betag = std::log(study.orgtb);
  model.betaint = std::log(std::pow(study.orintb, 1.0 / (k - 1.0)));
  model.betaint0 = 0.0;
  model.fcase = 1.0 / (study.c + 1.0);
  model.pg(1) = 1.0 - study.probg;
  model.pg(2) = study.probg;
  for (int i = 1; i <= levels; ++i) model.pe(i) = 1.0 / k;

  for (int j = 1; j <= 2; ++j) {
    for (int i = 1; i <= levels; ++i) {
      const int m = cell_number(j, i, k);
      model.xcov(m, 1) = 1;
      model.xcov(m, 2) = j - 1;
      model.xcov(m, 3) = i - 1;
      model.xcov(m, 4) = (i - 1) * (j - 1);
      const double predictor =
          (model.betaint * (j - 1) * (i - 1) + model.betag * (j - 1)) + model.betae * (i - 1);
      model.wcase1(j, i) = (model.pe(i) * model.pg(j)) * std::exp(predictor);
    }
  }
  model.swcase1 = 0.0;
  for (int j = 1; j <= 2; ++j) {
    for (int i = 1; i <= levels; ++i) model.swcase1 = model.swcase1 + model.wcase1(j, i);
  }
  model.a1 = std::log(1.0 / model.swcase1);

  for (int j = 1; j <= 2; ++j) {
    for (int i = 1; i <= levels; ++i) {
      const double predictor = model.betag * (j - 1) + model.betae * (i - 1);
      model.wcase0(j, i) = (model.pe(i) * model.pg(j)) * std::exp(predictor);
    }
  }
  model.swcase0 = 0.0;
  for (int j = 1; j <= 2; ++j) {
    for (int i = 1; i <= levels; ++i) model.swcase0 = model.swcase0 + model.wcase0(j, i);
  }
  model.a0 = std::log(1.0 / model.swcase0);
}

}  // namespace gxeplan
