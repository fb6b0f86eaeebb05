// Tests of the designs beyond the calculator's: on the calculator's own design every result
// is the calculator's bit for bit; the identities between designs; the size of the test
// without interaction; halving the quadrature step of a normal exposure; and powers of a
// table of designs from an independent route (tools/design_power_reference.py).

#include "engine/design/design_power.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>

#include "engine/evaluate_power.h"
#include "engine/normal_tail.h"
#include "engine/sparse_cell_check.h"
#include "tests/support/study_builder.h"

namespace gxeplan {
namespace {

struct Evaluation {
  DesignModel model;
  DesignCounts counts;
  PowerValues values;
  bool computable = false;
};

// Large: built on the heap.
std::unique_ptr<Evaluation> evaluate(const DesignInput& design, double ncases, int refinement = 1) {
  auto e = std::make_unique<Evaluation>();
  EXPECT_EQ(build_design_model(design, e->model, refinement), DesignStatus::built);
  e->computable =
      evaluate_design_power(e->model, kZalpha, (design.c + 1.0) * ncases, e->counts, e->values);
  return e;
}

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

TEST(DesignPower, TheCalculatorsDesignGivesTheCalculatorsResultsBitForBit) {
  std::mt19937_64 rng(20261222);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  auto decades = [&](double lo, double hi) { return std::pow(10.0, lo + (hi - lo) * unit(rng)); };
  int computable = 0;
  for (int n = 0; n < 3000; ++n) {
    const StudyParams s{std::floor(2.0 + 99.0 * unit(rng)),
                        0.01 + 0.98 * unit(rng),
                        decades(-1, 1),
                        decades(-1, 1),
                        decades(-1, 1),
                        decades(-1, 1)};
    const double ncases = std::floor(decades(0.5, 6));
    SCOPED_TRACE(testing::Message()
                 << "k " << s.k << " probg " << s.probg << " c " << s.c << " ORs " << s.oretb << " "
                 << s.orgtb << " " << s.orintb << " ncases " << ncases);
    const CellModel model = make_model(s);
    ExpectedCounts counts;
    PowerValues values;
    const double ntot = (s.c + 1.0) * ncases;
    const bool calculator = evaluate_power(model, kZalpha, ntot, counts, values);
    const auto design = evaluate(make_design(s), ncases);
    ASSERT_EQ(design->computable, calculator);
    if (!calculator) continue;
    ++computable;
    EXPECT_EQ(bits(design->values.power), bits(values.power));
    EXPECT_EQ(bits(design->values.varint0), bits(values.varint0));
    EXPECT_EQ(bits(design->values.varint1), bits(values.varint1));
    EXPECT_EQ(bits(design->values.zpow), bits(values.zpow));
    EXPECT_EQ(design_sparse_check(design->model, design->counts), sparse_cell_check(model, counts));
    if (testing::Test::HasFailure()) return;
  }
  EXPECT_GT(computable, 2500);
}

// The identities hold in exact arithmetic; what separates the two sides is rounding in the
// cells, which the variances' determinants can magnify some thousandfold on these designs.
constexpr double kIdentityTolerance = 1e-12;

TEST(DesignPower, DominantAtAnAlleleFrequencyIsTheCarrierDesignAtItsCarrierPrevalence) {
  for (double q : {0.05, 0.2, 0.45}) {
    for (ExposureKind exposure :
         {ExposureKind::quantiles, ExposureKind::binary, ExposureKind::normal}) {
      DesignInput dominant;
      dominant.genotype = GenotypeModel::dominant;
      dominant.maf = q;
      dominant.exposure = exposure;
      dominant.k = 4;
      dominant.exposure_prev = 0.3;
      dominant.c = 2;
      dominant.oretb = 1.6;
      dominant.orgtb = 1.3;
      dominant.orintb = 1.8;
      DesignInput carrier = dominant;
      carrier.genotype = GenotypeModel::carrier;
      carrier.probg = 1.0 - (1.0 - q) * (1.0 - q);
      SCOPED_TRACE(testing::Message() << "q " << q << " exposure " << static_cast<int>(exposure));
      const auto a = evaluate(dominant, 700);
      const auto b = evaluate(carrier, 700);
      EXPECT_NEAR(a->values.power, b->values.power, kIdentityTolerance);
      EXPECT_NEAR(a->values.varint1 / b->values.varint1, 1.0, kIdentityTolerance);
    }
  }
}

TEST(DesignPower, ABinaryExposureOfPrevalenceOneHalfIsTwoQuantiles) {
  for (GenotypeModel genotype : {GenotypeModel::carrier, GenotypeModel::dominant,
                                 GenotypeModel::recessive, GenotypeModel::additive}) {
    DesignInput binary;
    binary.genotype = genotype;
    binary.probg = 0.3;
    binary.maf = 0.3;
    binary.exposure = ExposureKind::binary;
    binary.exposure_prev = 0.5;
    binary.c = 1.5;
    binary.oretb = 2;
    binary.orgtb = 1.4;
    binary.orintb = 2.2;
    DesignInput quantiles = binary;
    quantiles.exposure = ExposureKind::quantiles;
    quantiles.k = 2;
    const auto a = evaluate(binary, 400);
    const auto b = evaluate(quantiles, 400);
    // The same cells formed by the same operations: the same bits.
    EXPECT_EQ(bits(a->values.power), bits(b->values.power)) << static_cast<int>(genotype);
  }
}

// Every genotype model and exposure kind, with and without an association among controls.
std::vector<DesignInput> every_kind_of_design() {
  std::vector<DesignInput> designs;
  for (GenotypeModel genotype : {GenotypeModel::carrier, GenotypeModel::dominant,
                                 GenotypeModel::recessive, GenotypeModel::additive}) {
    for (ExposureKind exposure :
         {ExposureKind::quantiles, ExposureKind::binary, ExposureKind::normal}) {
      for (double orge : {1.0, 1.7}) {
        if (exposure == ExposureKind::quantiles && orge != 1.0) continue;
        DesignInput d;
        d.genotype = genotype;
        d.probg = 0.25;
        d.maf = 0.25;
        d.exposure = exposure;
        d.k = 5;
        d.exposure_prev = 0.3;
        d.orge = orge;
        d.c = 1.5;
        d.oretb = 1.7;
        d.orgtb = 1.4;
        d.orintb = 1.9;
        designs.push_back(d);
      }
    }
  }
  return designs;
}

TEST(DesignPower, WithoutInteractionThePowerIsTheSizeOfTheTestForEveryDesign) {
  double lower = 0.0;
  double size = 0.0;
  double density = 0.0;
  cumnorm(kZalpha, lower, size, density);
  for (DesignInput d : every_kind_of_design()) {
    d.orintb = 1.0;
    const auto e = evaluate(d, 300);
    ASSERT_TRUE(e->computable);
    EXPECT_NEAR(e->values.power, size, 1e-12)
        << static_cast<int>(d.genotype) << " " << static_cast<int>(d.exposure) << " " << d.orge;
  }
}

TEST(DesignPower, DoublingTheSampleHalvesBothVariancesExactly) {
  for (const DesignInput& d : every_kind_of_design()) {
    const auto once = evaluate(d, 250);
    const auto twice = evaluate(d, 500);
    EXPECT_EQ(bits(twice->values.varint0 * 2.0), bits(once->values.varint0));
    EXPECT_EQ(bits(twice->values.varint1 * 2.0), bits(once->values.varint1));
  }
}

// The rule's error, measured: halving its step moves no power by more than this over
// designs with odds ratios per SD from 1/5 to 5 and ratios of odds ratios from 1/3 to 3.
TEST(DesignPower, HalvingTheStepOfANormalExposureChangesNoPowerBeyondOneInTenBillion) {
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  auto decades = [&](double lo, double hi) { return std::pow(10.0, lo + (hi - lo) * unit(rng)); };
  for (int n = 0; n < 400; ++n) {
    DesignInput d;
    d.exposure = ExposureKind::normal;
    d.genotype = static_cast<GenotypeModel>(n % 4);
    d.probg = 0.05 + 0.9 * unit(rng);
    d.maf = 0.02 + 0.48 * unit(rng);
    d.orge = n % 3 == 0 ? decades(-0.3, 0.3) : 1.0;
    d.c = decades(-0.5, 0.7);
    d.oretb = decades(-0.7, 0.7);
    d.orgtb = decades(-0.5, 0.5);
    d.orintb = decades(-0.48, 0.48);
    const double ncases = std::floor(decades(2, 4));
    const auto coarse = evaluate(d, ncases, 1);
    const auto fine = evaluate(d, ncases, 2);
    ASSERT_TRUE(coarse->computable);
    EXPECT_NEAR(coarse->values.power, fine->values.power, 1e-10)
        << "genotype " << n % 4 << " orE " << d.oretb << " ror " << d.orintb << " orge " << d.orge
        << " cells " << coarse->model.cells;
  }
}

struct Reference {
  GenotypeModel genotype;
  double probg_or_maf;
  ExposureKind exposure;
  double k_or_prevalence;
  double orge;
  double c;
  double oretb;
  double orgtb;
  double orintb;
  double ncases;
  double power;
};

// From tools/design_power_reference.py: 40-digit cell sums, adaptive integration of the
// normal exposure, a Gauss-Jordan inverse. The engine agrees to 2e-15 on them; the bound
// leaves room for maths libraries whose last bits differ.
constexpr double kReferenceTolerance = 1e-12;

TEST(DesignPower, PowersAgreeWithAnIndependentRoute) {
  using G = GenotypeModel;
  using E = ExposureKind;
  // clang-format off
  const Reference table[] = {
      {G::carrier, 0.3, E::quantiles, 4, 1, 1, 1.5, 2, 2, 500, 0.49156200258627496},
      {G::dominant, 0.2, E::quantiles, 3, 1, 2, 1.8, 1.4, 1.7, 800, 0.67186825147023439},
      {G::recessive, 0.35, E::quantiles, 5, 1, 1, 2, 1.3, 2.5, 1500, 0.85893487967507435},
      {G::additive, 0.25, E::quantiles, 4, 1, 1.5, 1.5, 1.2, 1.6, 1000, 0.76142419440819663},
      {G::carrier, 0.1, E::binary, 0.2, 1, 1, 2, 1.5, 2.5, 600, 0.59100803949435287},
      {G::dominant, 0.3, E::binary, 0.4, 1, 3, 1.5, 1.5, 2, 400, 0.81924575156067623},
      {G::recessive, 0.4, E::binary, 0.3, 1, 1, 1.7, 1.2, 3, 1200, 0.99860594371177174},
      {G::additive, 0.2, E::binary, 0.2, 1, 1, 2, 1.3, 1.8, 700, 0.79224463388698665},
      {G::carrier, 0.3, E::binary, 0.25, 1.8, 1, 1.6, 1.4, 2, 600, 0.7495555113816017},
      {G::additive, 0.3, E::binary, 0.35, 0.6, 2, 1.4, 1.2, 1.7, 900, 0.98287469668064731},
      {G::recessive, 0.3, E::binary, 0.5, 2.5, 1, 2, 1.1, 2.2, 1500, 0.78334857700851363},
      {G::carrier, 0.2, E::normal, 0, 1, 1, 1.5, 1.5, 1.5, 500, 0.72599986182195729},
      {G::dominant, 0.15, E::normal, 0, 1, 2, 1.3, 1.2, 1.4, 800, 0.93413266907026387},
      {G::recessive, 0.4, E::normal, 0, 1, 1, 1.4, 1.3, 1.6, 1000, 0.96651473129413614},
      {G::additive, 0.3, E::normal, 0, 1, 1, 1.3, 1.2, 1.3, 600, 0.82474375039680498},
      {G::dominant, 0.25, E::normal, 0, 1.5, 1, 1.4, 1.3, 1.5, 700, 0.94623522928842235},
      {G::additive, 0.2, E::normal, 0, 0.7, 1.5, 1.6, 1.1, 1.25, 900, 0.7849362047644716},
      {G::additive, 0.1, E::normal, 0, 1, 0.5, 2.5, 1.2, 0.7, 2000, 6.6450494470706791e-9},
  };
  // clang-format on
  for (const Reference& r : table) {
    DesignInput d;
    d.genotype = r.genotype;
    d.probg = r.probg_or_maf;
    d.maf = r.probg_or_maf;
    d.exposure = r.exposure;
    d.k = r.k_or_prevalence;
    d.exposure_prev = r.k_or_prevalence;
    d.orge = r.orge;
    d.c = r.c;
    d.oretb = r.oretb;
    d.orgtb = r.orgtb;
    d.orintb = r.orintb;
    const auto e = evaluate(d, r.ncases);
    ASSERT_TRUE(e->computable);
    EXPECT_NEAR(e->values.power, r.power, kReferenceTolerance)
        << static_cast<int>(r.genotype) << " " << static_cast<int>(r.exposure) << " " << r.orge;
  }
}

TEST(DesignPower, ANormalExposureIsSparseWhenAGenotypeHoldsFewerThanFiveCasesOrControls) {
  DesignInput d;
  d.genotype = GenotypeModel::recessive;
  d.maf = 0.1;  // 1 % of controls carry two alleles
  d.exposure = ExposureKind::normal;
  d.c = 1;
  d.oretb = 1.5;
  d.orgtb = 1.2;
  d.orintb = 1.3;
  // Each node holds far fewer than five subjects, yet at 1000 cases every genotype holds
  // ten controls and more cases: not sparse. At 300 it holds three controls.
  const auto many = evaluate(d, 1000);
  EXPECT_FALSE(design_sparse_check(many->model, many->counts));
  const auto few = evaluate(d, 300);
  EXPECT_TRUE(design_sparse_check(few->model, few->counts));
}

}  // namespace
}  // namespace gxeplan
