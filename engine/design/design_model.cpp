// The cells of a study design and their shares among controls and weights among cases.
//
// A normal exposure is integrated by the trapezoidal rule on equally spaced nodes around
// each genotype's mean among controls, with weights proportional to the normal density at
// the nodes and normalised to add up to 1. For an integrand that is analytic in a strip
// |Im z| < d and decays like the normal density, the error of the rule with step h falls
// like exp(-2·pi·d/h) (Trefethen and Weideman, "The exponentially convergent trapezoidal
// rule", SIAM Review 56, 2014, section 5), faster than Gauss-Hermite's rate for the same
// number of nodes. The information's integrand is the density times the logistic
// function of a linear predictor with slope b, whose poles lie at distance pi/|b| from the
// real line; the step is chosen for an error near exp(-30) (see normal_step). The normal
// density alone (b = 0) is integrated to exp(-2·pi²/h²), 1e-34 at h = 0.5.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "engine/design/design_model.h"

#include <algorithm>
#include <cmath>

namespace gxeplan {
namespace {

double expit(double t) { return 1.0 / (1.0 + std::exp(-t)); }

// Bisection on log odds halves a bracket of width at most 4·|log orge| + 2; 200 halvings
// reach the spacing of doubles for any finite width.
constexpr int kMostHalvings = 200;

// The widest step: the normal density alone needs no finer one (see the file comment).
constexpr double kWidestStep = 0.5;
// 2·pi²/30: the step times the largest slope for an error of the rule near exp(-30).
constexpr double kStepTimesSlope = 0.658;
// Nodes reach this many standard deviations beyond the means of the controls and of the
// cases: the density there is exp(-32) = 1.3e-14 of its peak, and halving the step
// changes no power of the tests' designs by more than 1e-10.
constexpr double kReach = 8.0;

// The step of the rule for the slopes (per unit of z) of the log odds of the model with
// and without the interaction, in every genotype.
double normal_step(double largest_slope) {
  return largest_slope > 0.0 ? std::min(kWidestStep, kStepTimesSlope / largest_slope) : kWidestStep;
}

}  // namespace

int genotype_levels(const DesignInput& design, double* frequency, double* coding) {
  if (design.genotype == GenotypeModel::carrier) {
    frequency[0] = 1.0 - design.probg;
    frequency[1] = design.probg;
    coding[0] = 0.0;
    coding[1] = 1.0;
    return 2;
  }
  // Hardy-Weinberg proportions among controls.
  const double q = design.maf;
  frequency[0] = (1.0 - q) * (1.0 - q);
  frequency[1] = 2.0 * q * (1.0 - q);
  frequency[2] = q * q;
  coding[0] = 0.0;
  switch (design.genotype) {
    case GenotypeModel::dominant:
      coding[1] = 1.0;
      coding[2] = 1.0;
      break;
    case GenotypeModel::recessive:
      coding[1] = 0.0;
      coding[2] = 1.0;
      break;
    // The codominant model's two indicators are formed from the genotype itself
    // (engine/design/cell_fit.h); its one coding is the additive one, per allele, for the
    // association with the exposure among controls and the model of one term.
    case GenotypeModel::additive:
    case GenotypeModel::codominant:
    case GenotypeModel::carrier:
      coding[1] = 1.0;
      coding[2] = 2.0;
      break;
  }
  return 3;
}

double base_exposure_prevalence(const DesignInput& design) {
  const double p = design.exposure_prev;
  if (design.orge == 1.0) return p;
  double frequency[kMaxGenotypes];
  double coding[kMaxGenotypes];
  const int genotypes = genotype_levels(design, frequency, coding);
  const double theta = std::log(design.orge);
  auto prevalence = [&](double a) {
    double sum = 0.0;
    for (int g = 0; g < genotypes; ++g) sum += frequency[g] * expit(a + coding[g] * theta);
    return sum;
  };
  // Every coding lies in [0, 2], so each genotype's log odds lie within 2|theta| of a: the
  // prevalence among all controls is below p at the lower end and above it at the upper.
  const double centre = std::log(p / (1.0 - p));
  double lo = centre - 2.0 * std::fabs(theta) - 1.0;
  double hi = centre + 2.0 * std::fabs(theta) + 1.0;
  for (int n = 0; n < kMostHalvings; ++n) {
    const double mid = 0.5 * (lo + hi);
    if (!(mid > lo && mid < hi)) break;
    if (prevalence(mid) < p) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return expit(0.5 * (lo + hi));
}

namespace {

// The shares among controls of the exposure levels of a genotype with coding x.
struct Levels {
  int count = 0;
  int first = 0;  // the level of the first, on the lattice of the steps
  double z[2 * kMaxNormalNodes];
  double share[2 * kMaxNormalNodes];
  int zero = 0;  // the level with z = 0
};

void quantile_levels(const DesignInput& design, Levels& levels) {
  levels.count = static_cast<int>(design.k);
  for (int i = 0; i < levels.count; ++i) {
    levels.z[i] = i;
    levels.share[i] = 1.0 / design.k;
  }
}

void binary_levels(double exposed, Levels& levels) {
  levels.count = 2;
  levels.z[0] = 0.0;
  levels.z[1] = 1.0;
  levels.share[0] = 1.0 - exposed;
  levels.share[1] = exposed;
}

// Nodes mean + i·h from below the lower of the means of the controls and the cases to
// above the higher one; i = 0 is the controls' mean itself.
void normal_levels(double mean, double lowest_shift, double highest_shift, double step,
                   int most_nodes, Levels& levels) {
  const double from = std::min(0.0, lowest_shift) - kReach;
  const double to = std::max(0.0, highest_shift) + kReach;
  // Past the cap (odds ratios per SD far beyond e^4) the step widens rather than the
  // nodes running out; the rule is then coarser than its stated accuracy.
  const double span = to - from;
  if (span / step + 1.0 > most_nodes) step = span / (most_nodes - 1);
  const int first = static_cast<int>(std::floor(from / step));
  const int last = static_cast<int>(std::ceil(to / step));
  levels.count = last - first + 1;
  levels.first = first;
  levels.zero = -first;
  double sum = 0.0;
  for (int i = 0; i < levels.count; ++i) {
    const double t = (first + i) * step;
    levels.z[i] = mean + t;
    levels.share[i] = std::exp(-0.5 * t * t);
    sum += levels.share[i];
  }
  for (int i = 0; i < levels.count; ++i) levels.share[i] /= sum;
}

// The predictor of a cell with the interaction, as the cells' weights form it.
double predictor_of(const DesignModel& model, const DesignCell& cell) {
  return (model.betaint * cell.x * cell.z + model.betag * cell.x) + model.betae * cell.z;
}

// The population's cells (shares holding the population's frequencies) turned into the
// controls': each share times 1 - pi, pi = expit(a + predictor) with a such that the
// shares' mean of pi is the prevalence, found by bisection on a; then normalised, and the
// cases' weights formed again from them. The genotypes' frequencies become the controls'.
bool condition_on_controls(double prevalence, DesignModel& model) {
  double low = 0.0;
  double high = 0.0;
  for (int m = 0; m < model.cells; ++m) {
    const double eta = predictor_of(model, model.cell[m]);
    low = m == 0 ? eta : std::min(low, eta);
    high = m == 0 ? eta : std::max(high, eta);
  }
  // With a = logit(K) - high every pi is at most K, with logit(K) - low at least K.
  const double centre = std::log(prevalence / (1.0 - prevalence));
  double lo = centre - high - 1.0;
  double hi = centre - low + 1.0;
  auto mean_risk = [&](double a) {
    double sum = 0.0;
    for (int m = 0; m < model.cells; ++m) {
      sum += model.cell[m].share * expit(a + predictor_of(model, model.cell[m]));
    }
    return sum;
  };
  for (int n = 0; n < kMostHalvings; ++n) {
    const double mid = 0.5 * (lo + hi);
    if (!(mid > lo && mid < hi)) break;
    if (mean_risk(mid) < prevalence) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  const double a = 0.5 * (lo + hi);
  double total = 0.0;
  for (int m = 0; m < model.cells; ++m) {
    // 1 - pi as expit(-(a + eta)), without the cancellation of 1 - pi near pi = 1.
    model.cell[m].share *= expit(-(a + predictor_of(model, model.cell[m])));
    total += model.cell[m].share;
  }
  if (!(std::isfinite(total) && total > 0.0)) return false;
  for (int g = 0; g < model.genotypes; ++g) model.frequency[g] = 0.0;
  for (int m = 0; m < model.cells; ++m) {
    DesignCell& cell = model.cell[m];
    cell.share /= total;
    cell.wcase1 = cell.share * std::exp(predictor_of(model, cell));
    model.frequency[cell.genotype] += cell.share;
  }
  model.prevalent = true;
  model.intercept = a;
  return std::isfinite(a);
}

}  // namespace

DesignStatus build_design_model(const DesignInput& design, DesignModel& model, int refinement) {
  double frequency[kMaxGenotypes];
  double coding[kMaxGenotypes];
  const int genotypes = genotype_levels(design, frequency, coding);
  model.genotypes = genotypes;
  model.cells = 0;
  model.reference = 0;
  model.continuous = design.exposure == ExposureKind::normal;
  // The calculator's operations and order for the slopes and the cases' share.
  if (design.exposure == ExposureKind::quantiles) {
    model.betae = std::log(std::pow(design.oretb, 1.0 / (design.k - 1.0)));
  } else {
    model.betae = std::log(design.oretb);
  }
  model.betag = std::log(design.orgtb);
  if (design.exposure == ExposureKind::quantiles) {
    model.betaint = std::log(std::pow(design.orintb, 1.0 / (design.k - 1.0)));
  } else {
    model.betaint = std::log(design.orintb);
  }
  model.betaint0 = 0.0;
  model.fcase = 1.0 / (design.c + 1.0);
  const double theta = std::log(design.orge);
  model.theta = theta;
  for (int g = 0; g < genotypes; ++g) {
    model.frequency[g] = frequency[g];
    model.coding[g] = coding[g];
  }

  if (refinement < 1 || refinement > 2) return DesignStatus::not_computable;
  double base_log_odds = 0.0;
  double step = 0.0;
  if (design.exposure == ExposureKind::binary) {
    const double exposed_at_zero = base_exposure_prevalence(design);
    if (!(exposed_at_zero > 0.0 && exposed_at_zero < 1.0)) return DesignStatus::not_computable;
    base_log_odds = std::log(exposed_at_zero / (1.0 - exposed_at_zero));
  }
  if (design.exposure == ExposureKind::normal) {
    double largest = std::fabs(model.betae);
    for (int g = 0; g < genotypes; ++g) {
      largest = std::max(largest, std::fabs(model.betae + model.betaint * coding[g]));
    }
    step = normal_step(largest) / refinement;
  }

  Levels levels;
  for (int g = 0; g < genotypes; ++g) {
    const double x = coding[g];
    switch (design.exposure) {
      case ExposureKind::quantiles:
        quantile_levels(design, levels);
        break;
      case ExposureKind::binary:
        // Without association the prevalence is taken as given, not through its log odds.
        binary_levels(design.orge == 1.0 ? design.exposure_prev : expit(base_log_odds + x * theta),
                      levels);
        break;
      case ExposureKind::normal: {
        // Among the cases of this genotype the exposure is normal again, its mean shifted
        // by the slope of the log odds: betae + betaint·x, or betae without interaction.
        const double with = model.betae + model.betaint * x;
        normal_levels(theta * x, std::min(with, model.betae), std::max(with, model.betae), step,
                      kMaxNormalNodes * refinement, levels);
        if (g == 0) model.reference = levels.zero;
        break;
      }
    }
    if (model.cells + levels.count > kMaxDesignCells) return DesignStatus::not_computable;
    for (int i = 0; i < levels.count; ++i) {
      DesignCell& cell = model.cell[model.cells++];
      cell.genotype = g;
      cell.x = x;
      cell.z = levels.z[i];
      cell.level = levels.first + i;
      cell.share = levels.share[i] * frequency[g];
      const double predictor =
          (model.betaint * cell.x * cell.z + model.betag * cell.x) + model.betae * cell.z;
      cell.wcase1 = cell.share * std::exp(predictor);
    }
  }
  model.prevalent = false;
  model.intercept = 0.0;
  if (design.population && design.prevalence > 0.0 &&
      !condition_on_controls(design.prevalence, model)) {
    return DesignStatus::not_computable;
  }
  double swcase1 = 0.0;
  for (int m = 0; m < model.cells; ++m) swcase1 = swcase1 + model.cell[m].wcase1;
  model.a1 = std::log(1.0 / swcase1);
  for (int m = 0; m < model.cells; ++m) {
    DesignCell& cell = model.cell[m];
    const double predictor = model.betag * cell.x + model.betae * cell.z;
    cell.wcase0 = cell.share * std::exp(predictor);
  }
  double swcase0 = 0.0;
  for (int m = 0; m < model.cells; ++m) swcase0 = swcase0 + model.cell[m].wcase0;
  model.a0 = std::log(1.0 / swcase0);
  model.exact = true;
  model.betag0 = model.betag;
  model.betae0 = model.betae;
  if (!std::isfinite(model.a1) || !std::isfinite(model.a0)) return DesignStatus::not_computable;
  return DesignStatus::built;
}

}  // namespace gxeplan
