// The cells the analyst sees, and the limits of the analyst's fits to them (see the
// header for the models of the errors).
//
// Each measured cell's expected share among cases (controls) is the sum over the true
// cells of their shares times the chance of that measurement, the chances of the
// genotype and of the exposure multiplied, as their errors are independent. A normal
// exposure's measured cells are formed from the true genotypes directly: W given the
// genotype is normal among controls and cases alike (see the header), its density
// sampled on a lattice common to every measured genotype and normalised to 1 per true
// genotype and per model, the trapezoidal rule of build_design_model
// (engine/design/design_model.cpp) with its reach in units of W's standard deviation.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "engine/design/observed_model.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "engine/bivariate_normal.h"
#include "engine/design/cell_fit.h"
#include "engine/normal_tail.h"

namespace gxeplan {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// As build_design_model's rule: the widest step in standard deviations of the measure,
// the step times the largest slope for an error near exp(-30), and the reach beyond the
// means.
constexpr double kWidestStep = 0.5;
constexpr double kStepTimesSlope = 0.658;
constexpr double kReach = 8.0;

double upper_tail(double z) {
  double lower = 0.0, upper = 0.0, density = 0.0;
  cumnorm(z, lower, upper, density);
  return upper;
}

// P(T > h, W > k) with the infinite cut points of the outer levels.
double upper_orthant(double h, double k, double r) {
  if (h == kInfinity || k == kInfinity) return 0.0;
  if (h == -kInfinity) return k == -kInfinity ? 1.0 : upper_tail(k);
  if (k == -kInfinity) return upper_tail(h);
  return bivariate_upper(h, k, r);
}

// The measured cells' shares: cases and controls under the model with the interaction,
// and cases under the model without it, by measured genotype and then level.
struct Measured {
  std::vector<double> cases;
  std::vector<double> controls;
  std::vector<double> null_cases;
};

// The cells of the model from the measured shares: genotype h outside, level j inside,
// with the coding analysed and the level's value.
void set_cells(const DesignInput& design, int genotypes, const std::vector<double>& values,
               int first_level, const Measured& measured, DesignModel& model) {
  double frequency[kMaxGenotypes];
  double coding[kMaxGenotypes];
  genotype_levels(design, frequency, coding);
  const auto levels = static_cast<int>(values.size());
  model.cells = 0;
  model.genotypes = genotypes;
  for (int h = 0; h < genotypes; ++h) {
    model.frequency[h] = 0.0;
    model.coding[h] = coding[h];
    for (int j = 0; j < levels; ++j) {
      const auto at = static_cast<std::size_t>(h * levels + j);
      DesignCell& cell = model.cell[model.cells++];
      cell.genotype = h;
      cell.x = coding[h];
      cell.z = values[static_cast<std::size_t>(j)];
      cell.level = first_level + j;
      cell.share = measured.controls[at];
      cell.wcase1 = measured.cases[at];
      cell.wcase0 = measured.null_cases[at];
      model.frequency[h] += cell.share;
    }
  }
}

// The misclassification of a binary exposure, kernel[i·2 + j] = P(measured j | true i).
void binary_kernel(double sensitivity, double specificity, double (&kernel)[4]) {
  kernel[0] = specificity;
  kernel[1] = 1.0 - specificity;
  kernel[2] = 1.0 - sensitivity;
  kernel[3] = sensitivity;
}

// The true design's cells are built in model itself, then replaced by the measured ones:
// a second model would be 60 kB more on the heap for every design built.
DesignStatus measure_levels(const DesignInput& design, DesignModel& model) {
  if (build_design_model(true_design(design), model) != DesignStatus::built) {
    return DesignStatus::not_computable;
  }
  const DesignModel* truth = &model;
  const bool binary = design.exposure == ExposureKind::binary;
  const int levels = binary ? 2 : static_cast<int>(design.k);
  const auto squared = static_cast<std::size_t>(levels * levels);
  std::vector<double> control_kernel(squared);
  std::vector<double> case_kernel(squared);
  if (binary) {
    double k0[4];
    double k1[4];
    binary_kernel(design.sensitivity, design.specificity, k0);
    binary_kernel(cases_sensitivity(design), cases_specificity(design), k1);
    control_kernel.assign(k0, k0 + 4);
    case_kernel.assign(k1, k1 + 4);
  } else {
    quantile_kernel(design, control_kernel.data());
    case_kernel = control_kernel;
  }
  double genotype[kMaxGenotypes][kMaxGenotypes];
  genotype_kernel(design, genotype);

  const int genotypes = truth->genotypes;
  const auto size = static_cast<std::size_t>(genotypes * levels);
  Measured measured{std::vector<double>(size, 0.0), std::vector<double>(size, 0.0),
                    std::vector<double>(size, 0.0)};
  const double norm1 = std::exp(truth->a1);
  const double norm0 = std::exp(truth->a0);
  for (int m = 0; m < truth->cells; ++m) {
    const DesignCell& cell = truth->cell[m];
    const int g = cell.genotype;
    const int i = cell.level;
    const double cases = cell.wcase1 * norm1;
    const double null_cases = cell.wcase0 * norm0;
    for (int h = 0; h < genotypes; ++h) {
      for (int j = 0; j < levels; ++j) {
        const auto at = static_cast<std::size_t>(h * levels + j);
        const auto from = static_cast<std::size_t>(i * levels + j);
        const double seen = genotype[g][h];
        measured.cases[at] += cases * seen * case_kernel[from];
        measured.null_cases[at] += null_cases * seen * case_kernel[from];
        measured.controls[at] += cell.share * seen * control_kernel[from];
      }
    }
  }
  std::vector<double> values(static_cast<std::size_t>(levels));
  for (int j = 0; j < levels; ++j) values[static_cast<std::size_t>(j)] = j;
  // The true coefficients, the cases' share and theta stay as the starts of the fits.
  set_cells(design, genotypes, values, 0, measured, model);
  model.continuous = false;
  model.reference = 0;
  return DesignStatus::built;
}

// W = Z + U within each true genotype: normal with variance 1/reliability about the
// controls' mean theta·x, the cases' shifted by the slope of their log odds.
DesignStatus measure_normal(const DesignInput& design, DesignModel& model, int refinement) {
  const DesignInput truth = true_design(design);
  double frequency[kMaxGenotypes];
  double coding[kMaxGenotypes];
  const int genotypes = genotype_levels(truth, frequency, coding);
  const double betae = std::log(design.oretb);
  const double betag = std::log(design.orgtb);
  const double betaint = std::log(design.orintb);
  const double theta = std::log(design.orge);
  const double sd = 1.0 / std::sqrt(design.reliability);
  double genotype[kMaxGenotypes][kMaxGenotypes];
  genotype_kernel(design, genotype);

  // Each true genotype's controls' mean, the cases' means under the two models, and the
  // cases' shares of the genotypes: P(g)·exp(betag·x + b·mu + b²/2) for the slope b.
  double mean[kMaxGenotypes];
  double shift[kMaxGenotypes];
  double cases[kMaxGenotypes];
  double null_cases[kMaxGenotypes];
  double case_total = 0.0;
  double null_total = 0.0;
  double lo = kInfinity;
  double hi = -kInfinity;
  double largest = std::fabs(betae);
  for (int g = 0; g < genotypes; ++g) {
    const double x = coding[g];
    mean[g] = theta * x;
    shift[g] = betae + betaint * x;
    cases[g] = frequency[g] * std::exp(betag * x + shift[g] * mean[g] + 0.5 * shift[g] * shift[g]);
    null_cases[g] = frequency[g] * std::exp(betag * x + betae * mean[g] + 0.5 * betae * betae);
    case_total += cases[g];
    null_total += null_cases[g];
    lo = std::min({lo, mean[g], mean[g] + shift[g], mean[g] + betae});
    hi = std::max({hi, mean[g], mean[g] + shift[g], mean[g] + betae});
    largest = std::max(largest, std::fabs(shift[g]));
  }
  if (!(std::isfinite(case_total) && case_total > 0.0 && std::isfinite(null_total) &&
        null_total > 0.0)) {
    return DesignStatus::not_computable;
  }
  // The measured log odds have the slopes reliability·b in W.
  const double slope = design.reliability * largest;
  double step = kWidestStep * sd;
  if (slope > 0.0) step = std::min(step, kStepTimesSlope / slope);
  step /= refinement;
  lo -= kReach * sd;
  hi += kReach * sd;
  const int most_nodes = kMaxDesignCells / genotypes;
  if ((hi - lo) / step + 1.0 > most_nodes) step = (hi - lo) / (most_nodes - 2);
  const int first = static_cast<int>(std::floor(lo / step));
  const int last = static_cast<int>(std::ceil(hi / step));
  const int nodes = last - first + 1;
  if (nodes < 2 || nodes * genotypes > kMaxDesignCells) return DesignStatus::not_computable;

  std::vector<double> values(static_cast<std::size_t>(nodes));
  for (int i = 0; i < nodes; ++i) values[static_cast<std::size_t>(i)] = (first + i) * step;
  const auto size = static_cast<std::size_t>(genotypes * nodes);
  Measured measured{std::vector<double>(size, 0.0), std::vector<double>(size, 0.0),
                    std::vector<double>(size, 0.0)};
  std::vector<double> density(static_cast<std::size_t>(nodes));
  // Adds the true genotype's share times its density about centre, normalised on the
  // lattice, to each measured genotype's cells of into.
  const auto add = [&](int g, double centre, double share, std::vector<double>& into) {
    double sum = 0.0;
    for (int i = 0; i < nodes; ++i) {
      const double t = (values[static_cast<std::size_t>(i)] - centre) / sd;
      density[static_cast<std::size_t>(i)] = std::exp(-0.5 * t * t);
      sum += density[static_cast<std::size_t>(i)];
    }
    for (int h = 0; h < genotypes; ++h) {
      const double seen = share * genotype[g][h] / sum;
      for (int i = 0; i < nodes; ++i) {
        into[static_cast<std::size_t>(h * nodes + i)] +=
            seen * density[static_cast<std::size_t>(i)];
      }
    }
  };
  for (int g = 0; g < genotypes; ++g) {
    add(g, mean[g], frequency[g], measured.controls);
    add(g, mean[g] + shift[g], cases[g] / case_total, measured.cases);
    add(g, mean[g] + betae, null_cases[g] / null_total, measured.null_cases);
  }
  set_cells(design, genotypes, values, first, measured, model);
  model.continuous = true;
  model.reference = std::clamp(-first, 0, nodes - 1);
  model.betag = betag;
  model.betae = design.reliability * betae;
  model.betaint = design.reliability * betaint;
  model.fcase = 1.0 / (design.c + 1.0);
  model.theta = theta;
  return DesignStatus::built;
}

// The fits of the model with the interaction to the measured cells under each model,
// from the coefficients set as starts.
DesignStatus fit_measured(DesignModel& model) {
  double swcase1 = 0.0;
  double swcase0 = 0.0;
  for (int m = 0; m < model.cells; ++m) {
    swcase1 += model.cell[m].wcase1;
    swcase0 += model.cell[m].wcase0;
  }
  model.a1 = std::log(1.0 / swcase1);
  model.a0 = std::log(1.0 / swcase0);
  if (!std::isfinite(model.a1) || !std::isfinite(model.a0)) return DesignStatus::not_computable;
  const auto cells = static_cast<std::size_t>(model.cells);
  std::vector<double> cases(cells);
  std::vector<double> null_cases(cells);
  std::vector<double> ctl(cells);
  const double norm1 = std::exp(model.a1);
  const double norm0 = std::exp(model.a0);
  for (std::size_t m = 0; m < cells; ++m) {
    cases[m] = model.cell[m].wcase1 * norm1 * model.fcase;
    null_cases[m] = model.cell[m].wcase0 * norm0 * model.fcase;
    ctl[m] = model.cell[m].share * (1.0 - model.fcase);
  }
  const auto r = static_cast<std::size_t>(model.reference);
  const double start1[] = {std::log(cases[r] / ctl[r]), model.betag, model.betae, model.betaint};
  const double start0[] = {std::log(null_cases[r] / ctl[r]), model.betag, model.betae, 0.0};
  const CellFit with = fit_cells(model, cases.data(), ctl.data(), CellTerms::interaction, start1);
  const CellFit without =
      fit_cells(model, null_cases.data(), ctl.data(), CellTerms::interaction, start0);
  if (!with.fitted || !without.fitted) return DesignStatus::not_computable;
  model.exact = false;
  model.fit_alpha1 = with.beta[0];
  model.betag = with.beta[1];
  model.betae = with.beta[2];
  model.betaint = with.beta[3];
  model.fit_alpha0 = without.beta[0];
  model.betag0 = without.beta[1];
  model.betae0 = without.beta[2];
  model.betaint0 = without.beta[3];
  return DesignStatus::built;
}

}  // namespace

DesignInput true_design(const DesignInput& design) {
  DesignInput truth = design;
  truth.genotype = true_genotype_model(design);
  truth.sensitivity = 1.0;
  truth.specificity = 1.0;
  truth.case_sensitivity = 0.0;
  truth.case_specificity = 0.0;
  truth.reliability = 1.0;
  truth.genotype_r2 = 1.0;
  truth.true_genotype = TrueGenotype::analysed;
  return truth;
}

void genotype_kernel(const DesignInput& design, double (&kernel)[kMaxGenotypes][kMaxGenotypes]) {
  for (int g = 0; g < kMaxGenotypes; ++g) {
    for (int h = 0; h < kMaxGenotypes; ++h) kernel[g][h] = g == h ? 1.0 : 0.0;
  }
  if (design.genotype == GenotypeModel::carrier || design.genotype_r2 == 1.0) return;
  const double q = design.maf;
  const double r = std::sqrt(design.genotype_r2);
  // The proxy's allele beside the risk allele and beside the other one.
  const double beside_risk = q + r * (1.0 - q);
  const double beside_other = q * (1.0 - r);
  for (int g = 0; g < kMaxGenotypes; ++g) {
    const double first = g >= 1 ? beside_risk : beside_other;
    const double second = g == 2 ? beside_risk : beside_other;
    kernel[g][0] = (1.0 - first) * (1.0 - second);
    kernel[g][1] = first * (1.0 - second) + (1.0 - first) * second;
    kernel[g][2] = first * second;
  }
}

void quantile_kernel(const DesignInput& design, double* kernel) {
  const int k = static_cast<int>(design.k);
  if (design.reliability == 1.0) {
    for (int i = 0; i < k; ++i) {
      for (int j = 0; j < k; ++j) kernel[i * k + j] = i == j ? 1.0 : 0.0;
    }
    return;
  }
  const double r = std::sqrt(design.reliability);
  std::vector<double> cut(static_cast<std::size_t>(k + 1));
  cut[0] = -kInfinity;
  cut[static_cast<std::size_t>(k)] = kInfinity;
  for (int m = 1; m < k; ++m) cut[static_cast<std::size_t>(m)] = normal_quantile(m / design.k);
  // The orthants at every pair of cut points, once each: (k + 1)² of them, each rectangle
  // from four.
  const auto cuts = static_cast<std::size_t>(k + 1);
  std::vector<double> orthant(cuts * cuts);
  for (std::size_t a = 0; a < cuts; ++a) {
    for (std::size_t b = 0; b < cuts; ++b) orthant[a * cuts + b] = upper_orthant(cut[a], cut[b], r);
  }
  const auto at = [&](int a, int b) {
    return orthant[static_cast<std::size_t>(a) * cuts + static_cast<std::size_t>(b)];
  };
  for (int i = 0; i < k; ++i) {
    double sum = 0.0;
    for (int j = 0; j < k; ++j) {
      const double p = (at(i, j) - at(i + 1, j)) - (at(i, j + 1) - at(i + 1, j + 1));
      kernel[i * k + j] = std::max(p, 0.0);
      sum += kernel[i * k + j];
    }
    // Each row is the chances of one true level: 1/k of the rectangle's, to rounding.
    for (int j = 0; j < k; ++j) kernel[i * k + j] /= sum;
  }
}

DesignStatus build_analysed_model(const DesignInput& design, DesignModel& model, int refinement) {
  if (measured_without_error(design)) return build_design_model(design, model, refinement);
  if (refinement < 1 || refinement > 2) return DesignStatus::not_computable;
  const DesignStatus status = design.exposure == ExposureKind::normal
                                  ? measure_normal(design, model, refinement)
                                  : measure_levels(design, model);
  if (status != DesignStatus::built) return status;
  return fit_measured(model);
}

}  // namespace gxeplan
