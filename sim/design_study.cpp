// Draws of simulated studies of a design.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "sim/design_study.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/samplers.h"

namespace gxeplan {
namespace {

// Run before the multinomial draws on their weights. Single zeros are allowed, but a negative or
// non-finite weight, a sum that overflows or a sum of zero is refused.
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
  // Checked before the records are touched, so a refusal here leaves them as they were.
  if (!usable(case_weights, model.cells) || !usable(control_weights, model.cells)) return false;
  const auto cells = static_cast<std::size_t>(model.cells);
  records.grouped = true;
  records.measured = false;
  records.x.resize(cells);
  records.z.resize(cells);
  records.cases.resize(cells);
  records.controls.resize(cells);
  // The cases are drawn before the controls from one generator; swapping the two would change the
  // study a given seed produces.
  multinomial(case_weights, model.cells, sizes.ncases, rng, records.cases.data());
  multinomial(control_weights, model.cells, sizes.ncontrols, rng, records.controls.data());
  for (std::size_t m = 0; m < cells; ++m) {
    records.x[m] = model.cell[m].x;
    records.z[m] = model.cell[m].z;
  }
  return true;
}

// A normal exposure's study, drawn genotype by genotype: each genotype's numbers of cases
// and controls, and the exposure's mean among its controls and its shift among its cases.
struct GenotypeDraws {
  double cases[kMaxGenotypes];
  double controls[kMaxGenotypes];
  double mean[kMaxGenotypes];
  double shift[kMaxGenotypes];
};

// The genotypes' numbers drawn (first the cases', then the controls'), and the records
// emptied for the subjects to come; false when a weight is unusable.
bool draw_genotypes(const DesignModel& model, const StudyDesign& sizes, std::mt19937_64& rng,
                    GenotypeDraws& d, StudyRecords& records) {
  const int genotypes = model.genotypes;
  double case_weights[kMaxGenotypes];
  for (int g = 0; g < genotypes; ++g) {
    const double x = model.coding[g];
    d.mean[g] = model.theta * x;
    d.shift[g] = model.betae + model.betaint * x;
    // Given the genotype, the controls' exposure is normal with standard deviation 1. Tilting it
    // by exp(shift·z) moves its mean by shift and contributes exp(shift·mean + shift²/2) to the
    // genotype's share of the cases. With x = 1, theta = 0.2, betag = 0.1, betae = 0.3 and betaint
    // = 0.2, the mean is 0.2, the shift 0.5 and the exponent 0.1 + 0.1 + 0.125 = 0.325.
    case_weights[g] = model.frequency[g] * std::exp(model.betag * x + d.shift[g] * d.mean[g] +
                                                    0.5 * d.shift[g] * d.shift[g]);
  }
  if (!usable(case_weights, genotypes) || !usable(model.frequency, genotypes)) return false;
  multinomial(case_weights, genotypes, sizes.ncases, rng, d.cases);
  multinomial(model.frequency, genotypes, sizes.ncontrols, rng, d.controls);

  const auto subjects =
      static_cast<std::size_t>(sizes.ncases) + static_cast<std::size_t>(sizes.ncontrols);
  records.grouped = false;
  records.measured = true;
  records.x.clear();
  records.z.clear();
  records.cases.clear();
  records.controls.clear();
  // One record per subject will follow, so the room is reserved once instead of growing during the
  // draws.
  records.x.reserve(subjects);
  records.z.reserve(subjects);
  records.cases.reserve(subjects);
  records.controls.reserve(subjects);
  return true;
}

bool draw_subjects(const DesignModel& model, const StudyDesign& sizes, std::mt19937_64& rng,
                   StudyRecords& records) {
  GenotypeDraws d;
  if (!draw_genotypes(model, sizes, rng, d, records)) return false;
  for (int g = 0; g < model.genotypes; ++g) {
    // Cases come before controls within each genotype. This order fixes which random numbers each
    // subject gets, so changing it changes the study of a given seed.
    for (int is_case = 1; is_case >= 0; --is_case) {
      const double count = is_case ? d.cases[g] : d.controls[g];
      const double centre = is_case ? d.mean[g] + d.shift[g] : d.mean[g];
      for (double n = 0.0; n < count; n += 1.0) {
        records.x.push_back(model.coding[g]);
        records.z.push_back(centre + standard_normal(rng));
        // A record here is a single subject, so its counts are 1 and 0 for a case and 0 and 1 for
        // a control.
        records.cases.push_back(is_case);
        records.controls.push_back(1 - is_case);
      }
    }
  }
  return true;
}

// The records of the measured cells, measured genotype outside and level inside, with
// no subject yet.
void measured_cells(const Measurement& measurement, StudyRecords& records) {
  const int levels = measurement.levels;
  const auto cells = static_cast<std::size_t>(measurement.genotypes * levels);
  // The counts must start at zero because draw_measured_cells adds to them. With 3 levels,
  // genotype 1 at level 2 is record 1·3 + 2 = 5.
  records.x.assign(cells, 0.0);
  records.z.assign(cells, 0.0);
  records.cases.assign(cells, 0.0);
  records.controls.assign(cells, 0.0);
  for (int h = 0; h < measurement.genotypes; ++h) {
    for (int j = 0; j < levels; ++j) {
      records.x[static_cast<std::size_t>(h * levels + j)] = measurement.coding[h];
      // The records carry the level's index as z, not an exposure value from the model.
      records.z[static_cast<std::size_t>(h * levels + j)] = j;
    }
  }
}

// Works in two stages: the true study is drawn by cell, then each true cell's subjects are
// scattered over the measured cells by the error probabilities. Cases and controls have their own
// exposure tables, so their errors may differ.
bool draw_measured_cells(const DesignModel& model, const StudyDesign& sizes, std::mt19937_64& rng,
                         StudyRecords& records, const Measurement& measurement) {
  if (!draw_cells(model, sizes, rng, records)) return false;
  // Copied first because measured_cells overwrites these same vectors.
  const std::vector<double> true_cases = records.cases;
  const std::vector<double> true_controls = records.controls;
  measured_cells(measurement, records);
  const int levels = measurement.levels;
  const int genotypes = measurement.genotypes;
  const int cells = genotypes * levels;
  std::vector<double> case_weights(static_cast<std::size_t>(cells));
  std::vector<double> control_weights(static_cast<std::size_t>(cells));
  std::vector<double> drawn(static_cast<std::size_t>(cells));
  for (int m = 0; m < model.cells; ++m) {
    const int g = model.cell[m].genotype;
    const int i = model.cell[m].level;
    for (int h = 0; h < genotypes; ++h) {
      for (int j = 0; j < levels; ++j) {
        const auto at = static_cast<std::size_t>(h * levels + j);
        const auto from = static_cast<std::size_t>(i * levels + j);
        // The errors in genotype and exposure are independent given the true cell, so their
        // probabilities multiply: 0.9 for the genotype and 0.8 for the level give 0.72. The
        // exposure table is read by true level i, then measured level j.
        case_weights[at] = measurement.genotype[g][h] * measurement.case_exposure[from];
        control_weights[at] = measurement.genotype[g][h] * measurement.control_exposure[from];
      }
    }
    const auto count = [](double n) { return static_cast<std::int64_t>(n); };
    const std::size_t t = static_cast<std::size_t>(m);
    // An empty true cell uses no random numbers, and its weights are not checked.
    if (true_cases[t] > 0.0) {
      if (!usable(case_weights.data(), cells)) return false;
      multinomial(case_weights.data(), cells, count(true_cases[t]), rng, drawn.data());
      // Added rather than assigned, since several true cells can feed the same measured cell.
      for (std::size_t c = 0; c < drawn.size(); ++c) records.cases[c] += drawn[c];
    }
    if (true_controls[t] > 0.0) {
      if (!usable(control_weights.data(), cells)) return false;
      multinomial(control_weights.data(), cells, count(true_controls[t]), rng, drawn.data());
      for (std::size_t c = 0; c < drawn.size(); ++c) records.controls[c] += drawn[c];
    }
  }
  return true;
}

bool draw_measured_subjects(const DesignModel& model, const StudyDesign& sizes,
                            std::mt19937_64& rng, StudyRecords& records,
                            const Measurement& measurement) {
  const int genotypes = model.genotypes;
  GenotypeDraws d;
  if (!draw_genotypes(model, sizes, rng, d, records)) return false;
  for (int g = 0; g < genotypes; ++g) {
    for (int is_case = 1; is_case >= 0; --is_case) {
      const double count = is_case ? d.cases[g] : d.controls[g];
      // The row for true genotype g splits its subjects over the measured genotypes. Its length is
      // the model's number of genotypes, so measurement.genotype and measurement.coding must cover
      // that many.
      if (!usable(measurement.genotype[g], genotypes)) return false;
      double seen[kMaxGenotypes];
      multinomial(measurement.genotype[g], genotypes, static_cast<std::int64_t>(count), rng, seen);
      // The exposure follows the true genotype g, while the record below carries the coding of the
      // measured genotype h. Using h here would remove the effect of misclassification on the
      // exposure.
      const double centre = is_case ? d.mean[g] + d.shift[g] : d.mean[g];
      for (int h = 0; h < genotypes; ++h) {
        for (double n = 0.0; n < seen[h]; n += 1.0) {
          // Drawn in its own statement so that the true exposure takes the first random number and
          // the error the next; within one expression the order of the two calls would be
          // unspecified. The recorded value varies around the centre with variance 1 + error_sd²,
          // so 1.25 for error_sd = 0.5.
          const double z = centre + standard_normal(rng);
          records.x.push_back(measurement.coding[h]);
          records.z.push_back(z + measurement.error_sd * standard_normal(rng));
          records.cases.push_back(is_case);
          records.controls.push_back(1 - is_case);
        }
      }
    }
  }
  return true;
}

}  // namespace

// Use the records only after a true result, since a refusal partway through can leave them partly
// filled. When measurement.exact is set, nothing else in measurement is read.
bool draw_design_study(const DesignModel& model, const StudyDesign& sizes, std::mt19937_64& rng,
                       StudyRecords& records, const Measurement& measurement) {
  if (sizes.ncases < 1 || sizes.ncontrols < 1 || model.cells < 1) return false;
  if (!measurement.exact) {
    return model.continuous ? draw_measured_subjects(model, sizes, rng, records, measurement)
                            : draw_measured_cells(model, sizes, rng, records, measurement);
  }
  return model.continuous ? draw_subjects(model, sizes, rng, records)
                          : draw_cells(model, sizes, rng, records);
}

}  // namespace gxeplan
