// Draws of simulated studies of a design.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "sim/design_study.h"

#include <cmath>

#include "sim/samplers.h"

namespace gxeplan {
namespace {

bool usable(const double* weights, int cells) {
  double sum = 0.0;
  for (int m = 0; m < cells; ++m) {
    if (!std::isfinite(weights[m]) || weights[m] < 0.0) return false;
    sum += weights[m];
  }
  return std::isfinite(sum) && sum > 0.0;
}

bool draw_cells(const DesignModel& model, const StudyDesign& sizes, std::mt19937_64& rng,
                StudyRecords& records) {
  double case_weights[kMaxDesignCells];
  double control_weights[kMaxDesignCells];
  const double norm1 = std::exp(model.a1);
  for (int m = 0; m < model.cells; ++m) {
    case_weights[m] = model.cell[m].wcase1 * norm1;
    control_weights[m] = model.cell[m].share;
  }
  if (!usable(case_weights, model.cells) || !usable(control_weights, model.cells)) return false;
  const auto cells = static_cast<std::size_t>(model.cells);
  records.grouped = true;
  records.measured = false;
  records.x.resize(cells);
  records.z.resize(cells);
  records.cases.resize(cells);
  records.controls.resize(cells);
  multinomial(case_weights, model.cells, sizes.ncases, rng, records.cases.data());
  multinomial(control_weights, model.cells, sizes.ncontrols, rng, records.controls.data());
  for (std::size_t m = 0; m < cells; ++m) {
    records.x[m] = model.cell[m].x;
    records.z[m] = model.cell[m].z;
  }
  return true;
}

bool draw_subjects(const DesignModel& model, const StudyDesign& sizes, std::mt19937_64& rng,
                   StudyRecords& records) {
  const int genotypes = model.genotypes;
  double case_weights[kMaxGenotypes];
  double mean[kMaxGenotypes];
  double shift[kMaxGenotypes];
  for (int g = 0; g < genotypes; ++g) {
    const double x = model.coding[g];
    mean[g] = model.theta * x;
    shift[g] = model.betae + model.betaint * x;
    case_weights[g] = model.frequency[g] *
                      std::exp(model.betag * x + shift[g] * mean[g] + 0.5 * shift[g] * shift[g]);
  }
  if (!usable(case_weights, genotypes) || !usable(model.frequency, genotypes)) return false;
  double cases[kMaxGenotypes];
  double controls[kMaxGenotypes];
  multinomial(case_weights, genotypes, sizes.ncases, rng, cases);
  multinomial(model.frequency, genotypes, sizes.ncontrols, rng, controls);

  const auto subjects =
      static_cast<std::size_t>(sizes.ncases) + static_cast<std::size_t>(sizes.ncontrols);
  records.grouped = false;
  records.measured = true;
  records.x.clear();
  records.z.clear();
  records.cases.clear();
  records.controls.clear();
  records.x.reserve(subjects);
  records.z.reserve(subjects);
  records.cases.reserve(subjects);
  records.controls.reserve(subjects);
  for (int g = 0; g < genotypes; ++g) {
    for (int is_case = 1; is_case >= 0; --is_case) {
      const double count = is_case ? cases[g] : controls[g];
      const double centre = is_case ? mean[g] + shift[g] : mean[g];
      for (double n = 0.0; n < count; n += 1.0) {
        records.x.push_back(model.coding[g]);
        records.z.push_back(centre + standard_normal(rng));
        records.cases.push_back(is_case);
        records.controls.push_back(1 - is_case);
      }
    }
  }
  return true;
}

}  // namespace

bool draw_design_study(const DesignModel& model, const StudyDesign& sizes, std::mt19937_64& rng,
                       StudyRecords& records) {
  if (sizes.ncases < 1 || sizes.ncontrols < 1 || model.cells < 1) return false;
  return model.continuous ? draw_subjects(model, sizes, rng, records)
                          : draw_cells(model, sizes, rng, records);
}

}  // namespace gxeplan
