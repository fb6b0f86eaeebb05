// The points of a quantitative trait's design and the informations of its tests (see the
// header). The residuals are formed by modified Gram-Schmidt in the shares' inner product
// on centred covariates: x·z less its projection equals (x - E x)·(z - E z) less its
// projection, since the two differ by a combination of 1, x and z, and the centred product
// is of the size of its residual, where x·z itself can be a hundred times larger (k = 100
// quantiles scored to 99), so that no digits are lost to cancellation. Every sum runs over
// the points in their order.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "engine/design/linear_model.h"

#include <cmath>
#include <cstddef>

#include "engine/sparse_cell_check.h"

namespace gxeplan {
namespace {

double expit(double t) { return 1.0 / (1.0 + std::exp(-t)); }

// The three-point Gauss-Hermite rule for N(mean, 1): its nodes' offsets and shares.
constexpr double kRuleOffset = 1.7320508075688772935;  // sqrt(3)
constexpr double kRuleCentre = 2.0 / 3.0;
constexpr double kRuleSide = 1.0 / 6.0;

// A covariate below this share of the norm of the covariate it came from, once the earlier
// ones are projected out, is taken as a combination of them: the coefficient is then not
// identified (an exposure that never varies within the design, say).
constexpr double kIdentifiedShare = 1e-12;

void add_point(LinearModel& model, int genotype, double x, double z, double share) {
  LinearPoint& point = model.point[model.points++];
  point.genotype = genotype;
  point.x = x;
  point.z = z;
  point.share = share;
}

double mean_of(const LinearModel& model, const double* v) {
  double sum = 0.0;
  for (int m = 0; m < model.points; ++m) sum += model.point[m].share * v[m];
  return sum;
}

double inner(const LinearModel& model, const double* a, const double* b) {
  double sum = 0.0;
  for (int m = 0; m < model.points; ++m) sum += model.point[m].share * a[m] * b[m];
  return sum;
}

// target less its projection on the basis, each basis vector orthogonal to 1 and to the
// earlier ones; false when the residual is not above kIdentifiedShare of the target's norm.
// The target is centred first (orthogonal to 1).
bool residual(const LinearModel& model, const double* const* basis, const double* norms, int count,
              double* target) {
  const double centre = mean_of(model, target);
  for (int m = 0; m < model.points; ++m) target[m] -= centre;
  const double before = inner(model, target, target);
  for (int b = 0; b < count; ++b) {
    const double coefficient = inner(model, target, basis[b]) / norms[b];
    for (int m = 0; m < model.points; ++m) target[m] -= coefficient * basis[b][m];
  }
  const double after = inner(model, target, target);
  return std::isfinite(after) && after > kIdentifiedShare * before;
}

// E(r²), Var(r²) and tr(M⁻¹·E(r²·wwᵀ)) of a residual r on 1 and the basis, whose vectors
// are orthogonal to 1 and to each other: in that basis M is diagonal (1 and the norms), so
// the trace is the sum of E(r²·w²)/E(w²) over 1 and the basis.
LinearInformation information_of(const LinearModel& model, const double* r,
                                 const double* const* basis, const double* norms, int count) {
  LinearInformation out;
  out.information = inner(model, r, r);
  double variance = 0.0;
  for (int m = 0; m < model.points; ++m) {
    const double d = r[m] * r[m] - out.information;
    variance += model.point[m].share * d * d;
  }
  out.variance = variance;
  double projected = out.information;
  for (int b = 0; b < count; ++b) {
    double sum = 0.0;
    for (int m = 0; m < model.points; ++m) {
      sum += model.point[m].share * (r[m] * r[m]) * (basis[b][m] * basis[b][m]);
    }
    projected += sum / norms[b];
  }
  out.projected = projected;
  out.computed =
      std::isfinite(out.information) && std::isfinite(out.variance) && std::isfinite(out.projected);
  return out;
}

}  // namespace

DesignStatus build_linear_model(const DesignInput& design, LinearModel& model) {
  model.points = 0;
  model.genotypes = genotype_levels(design, model.frequency, model.coding);
  model.continuous = design.exposure == ExposureKind::normal;
  model.theta = std::log(design.orge);
  model.levels = 0;
  // Over the whole range of quantiles, as the odds ratios are.
  const double range = design.exposure == ExposureKind::quantiles ? design.k - 1.0 : 1.0;
  model.beta_g = design.beta_g;
  model.beta_e = design.beta_e / range;
  model.beta_ge = design.beta_ge / range;
  model.sigma = design.sd_residual;

  double base_log_odds = 0.0;
  if (design.exposure == ExposureKind::binary && design.orge != 1.0) {
    const double at_zero = base_exposure_prevalence(design);
    if (!(at_zero > 0.0 && at_zero < 1.0)) return DesignStatus::not_computable;
    base_log_odds = std::log(at_zero / (1.0 - at_zero));
  }
  for (int g = 0; g < model.genotypes; ++g) {
    const double x = model.coding[g];
    const double f = model.frequency[g];
    switch (design.exposure) {
      case ExposureKind::quantiles: {
        model.levels = static_cast<int>(design.k);
        for (int i = 0; i < model.levels; ++i) add_point(model, g, x, i, f / design.k);
        break;
      }
      case ExposureKind::binary: {
        model.levels = 2;
        // Without association the prevalence is taken as given, not through its log odds.
        const double exposed =
            design.orge == 1.0 ? design.exposure_prev : expit(base_log_odds + x * model.theta);
        model.exposed[g] = exposed;
        add_point(model, g, x, 0.0, f * (1.0 - exposed));
        add_point(model, g, x, 1.0, f * exposed);
        break;
      }
      case ExposureKind::normal: {
        const double mean = model.theta * x;
        add_point(model, g, x, mean - kRuleOffset, f * kRuleSide);
        add_point(model, g, x, mean, f * kRuleCentre);
        add_point(model, g, x, mean + kRuleOffset, f * kRuleSide);
        break;
      }
    }
  }
  for (int m = 0; m < model.points; ++m) {
    if (!(model.point[m].share >= 0.0) || !std::isfinite(model.point[m].z)) {
      return DesignStatus::not_computable;
    }
  }
  return DesignStatus::built;
}

LinearInformation interaction_information(const LinearModel& model) {
  const auto count = static_cast<std::size_t>(model.points);
  double x[kMaxLinearPoints];
  double z[kMaxLinearPoints];
  double g[kMaxLinearPoints];
  double mean_x = 0.0;
  double mean_z = 0.0;
  for (std::size_t m = 0; m < count; ++m) {
    x[m] = model.point[m].x;
    z[m] = model.point[m].z;
    mean_x += model.point[m].share * model.point[m].x;
    mean_z += model.point[m].share * model.point[m].z;
  }
  // The centred product, before the coding and the exposure are centred in place.
  for (std::size_t m = 0; m < count; ++m) g[m] = (x[m] - mean_x) * (z[m] - mean_z);
  // The centred coding, then the exposure less its projection on 1 and the coding, then
  // the product less its projection on both.
  double norms[2] = {};
  if (!residual(model, nullptr, norms, 0, x)) return {};
  norms[0] = inner(model, x, x);
  const double* coding[1] = {x};
  if (!residual(model, coding, norms, 1, z)) return {};
  norms[1] = inner(model, z, z);
  const double* main[2] = {x, z};
  if (!residual(model, main, norms, 2, g)) return {};
  return information_of(model, g, main, norms, 2);
}

LinearInformation joint_information(const LinearModel& model) {
  LinearInformation out;
  if (model.beta_g == 0.0 && model.beta_ge == 0.0) {
    out.computed = true;
    return out;
  }
  const auto count = static_cast<std::size_t>(model.points);
  double z[kMaxLinearPoints];
  double r[kMaxLinearPoints];
  double mean_z = 0.0;
  for (std::size_t m = 0; m < count; ++m) {
    z[m] = model.point[m].z;
    mean_z += model.point[m].share * model.point[m].z;
  }
  double norms[1] = {};
  if (!residual(model, nullptr, norms, 0, z)) return {};
  norms[0] = inner(model, z, z);
  // beta_g·x + beta_ge·x·z = (beta_g + beta_ge·E z)·x + beta_ge·x·(z - E z): the same
  // function, its exposure centred.
  const double slope = model.beta_g + model.beta_ge * mean_z;
  for (std::size_t m = 0; m < count; ++m) {
    const double x = model.point[m].x;
    r[m] = slope * x + model.beta_ge * x * (model.point[m].z - mean_z);
  }
  const double* exposure[1] = {z};
  if (!residual(model, exposure, norms, 1, r)) return {};
  return information_of(model, r, exposure, norms, 1);
}

bool linear_sparse_check(const LinearModel& model, double n) {
  if (model.continuous) {
    for (int g = 0; g < model.genotypes; ++g) {
      if (model.frequency[g] * n < kSparseThreshold) return true;
    }
    return false;
  }
  for (int m = 0; m < model.points; ++m) {
    if (model.point[m].share * n < kSparseThreshold) return true;
  }
  return false;
}

}  // namespace gxeplan
