// The case-only variance: for a coding of 0 and 1 with levels of the exposure it is the
// logistic model of the coding on the exposure among the cases, whose formula the planner
// used before it took every coding (kept here as it was); a normal exposure's is the linear
// regression's, whose slope has variance 1/(ncases·Var(x)) over the cases' genotypes, each
// genotype's cases being N(betae + betaint·x, 1).

#include "engine/design/case_only.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include "engine/design/design_power.h"

namespace gxeplan {
namespace {

using G = GenotypeModel;
using E = ExposureKind;

// The logistic model (1, z) of the coding among the cases, gathering each level's cases
// of coding 0 and 1 over the genotypes: i00/(i00·i11 - i01²), each level's weight
// zero·one/(zero + one).
double logistic_variance(const DesignModel& model, const double* cases) {
  double zero[kMaxLevels] = {};
  double one[kMaxLevels] = {};
  double z[kMaxLevels] = {};
  int levels = 0;
  for (int m = 0; m < model.cells; ++m) {
    const int l = model.cell[m].level;
    (model.cell[m].x == 0.0 ? zero : one)[l] += cases[m];
    z[l] = model.cell[m].z;
    levels = std::max(levels, l + 1);
  }
  double i00 = 0.0, i01 = 0.0, i11 = 0.0;
  for (int l = 0; l < levels; ++l) {
    const double n = zero[l] + one[l];
    const double w = zero[l] * one[l] / n;
    i00 += w;
    i01 += w * z[l];
    i11 += w * z[l] * z[l];
  }
  return i00 / (i00 * i11 - i01 * i01);
}

struct Built {
  DesignModel model;
  DesignCounts counts;
};

std::unique_ptr<Built> built(const DesignInput& d, double ntot) {
  auto b = std::make_unique<Built>();
  EXPECT_EQ(build_design_model(d, b->model), DesignStatus::built);
  design_counts(b->model, ntot, b->counts);
  return b;
}

// Two routes to one inverse of a 2 × 2 information: 8e-15 apart at most, a few roundings.
constexpr double kSameVariance = 1e-13;

TEST(CaseOnly, ATwoLevelCodingOfLevelsHasTheLogisticModelsVariance) {
  std::mt19937_64 rng(2207);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const G genotypes[] = {G::carrier, G::dominant, G::recessive};
  for (int n = 0; n < 300; ++n) {
    DesignInput d;
    d.genotype = genotypes[n % 3];
    d.probg = 0.02 + 0.9 * unit(rng);
    d.maf = 0.02 + 0.9 * unit(rng);
    d.exposure = n % 2 == 0 ? E::quantiles : E::binary;
    d.k = std::floor(2.0 + 20.0 * unit(rng));
    d.exposure_prev = 0.02 + 0.9 * unit(rng);
    d.c = std::exp(3.0 * unit(rng) - 1.5);
    d.oretb = std::exp(3.0 * unit(rng) - 1.5);
    d.orgtb = std::exp(3.0 * unit(rng) - 1.5);
    d.orintb = std::exp(3.0 * unit(rng) - 1.5);
    const auto b = built(d, 1000.0);
    const double expected = logistic_variance(b->model, b->counts.case1);
    EXPECT_NEAR(case_only_variance(b->model, b->counts.case1) / expected, 1.0, kSameVariance) << n;
  }
}

TEST(CaseOnly, ANormalExposureHasTheLinearRegressionsVariance) {
  for (G genotype : {G::carrier, G::dominant, G::additive}) {
    DesignInput d;
    d.genotype = genotype;
    d.probg = 0.3;
    d.maf = 0.3;
    d.exposure = E::normal;
    d.c = 1.5;
    d.oretb = 1.6;
    d.orgtb = 1.3;
    d.orintb = 1.8;
    const double ncases = 400.0;
    const auto b = built(d, (d.c + 1.0) * ncases);
    // The cases' genotype shares, P(g)·exp(betag·x + b²/2) with b = betae + betaint·x.
    double frequency[kMaxGenotypes];
    double coding[kMaxGenotypes];
    const int count = genotype_levels(d, frequency, coding);
    double total = 0.0, mean = 0.0, square = 0.0;
    for (int g = 0; g < count; ++g) {
      const double slope = std::log(d.oretb) + std::log(d.orintb) * coding[g];
      const double w = frequency[g] * std::exp(std::log(d.orgtb) * coding[g] + slope * slope / 2);
      total += w;
      mean += w * coding[g];
      square += w * coding[g] * coding[g];
    }
    const double variance_x = square / total - (mean / total) * (mean / total);
    // The lattice integrates the residual variance 1 to about 1e-12.
    EXPECT_NEAR(case_only_variance(b->model, b->counts.case1) * ncases * variance_x, 1.0, 1e-10)
        << static_cast<int>(genotype);
  }
}

}  // namespace
}  // namespace gxeplan
