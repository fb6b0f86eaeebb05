// A quantitative trait's design: the interaction's information per subject, the variance of
// the sample's and what its projection takes, and the joint test's, on a table of designs
// of every genotype model and exposure kind, with and without an association, against an
// independent route (tools/quantitative_reference.py: M = E(vvᵀ) from the exact moments,
// inverted in fractions, or at 60 digits where a logarithm or a root enters); and the
// identities of independent covariates.

#include "engine/design/linear_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "tests/support/study_builder.h"

namespace gxeplan {
namespace {

using G = GenotypeModel;
using E = ExposureKind;

// The engine's sums over at most 300 points, their residuals by Gram-Schmidt on centred
// covariates: measured within 9e-16 of the references, relative, on every design (the
// largest, 8.3e-16, on 100 quantiles, whose fourth moments are 1e3 times the information).
// The tolerance asked of the planner is 1e-12.
constexpr double kRelative = 1e-12;

DesignInput trait(G genotype, double p, E exposure, double k_or_prevalence, double orge,
                  double beta_g, double beta_ge) {
  DesignInput d;
  d.outcome = Outcome::quantitative;
  set_genotype_and_exposure(d, genotype, p, exposure, k_or_prevalence);
  d.orge = orge;
  d.beta_g = beta_g;
  d.beta_ge = beta_ge;
  return d;
}

struct Reference {
  const char* name;
  DesignInput design;
  // From tools/quantitative_reference.py at 20 significant digits.
  double information;
  double variance;
  double projected;
  double joint;
  double joint_variance;
  double joint_projected;
};

// clang-format off
const Reference kReferences[] = {
    {"CarrierQuantiles", trait(G::carrier, 0.3, E::quantiles, 4, 1, 0.2, 0.6),
     0.2625, 0.1302, 1.1555, 0.063, 0.00703332, 0.13272},
    {"CarrierManyQuantiles", trait(G::carrier, 0.1, E::quantiles, 100, 1, 0.5, 2),
     74.9925, 76473.75186, 818.2335, 0.23310606060606060606, 0.5935649899051735599,
     0.49068962350780532599},
    {"DominantBinary", trait(G::dominant, 0.25, E::binary, 0.3, 1, 0, 0.5),
     0.0516796875, 0.002333660888671875, 0.1976953125, 0.01845703125,
     0.0008669757843017578125, 0.0615234375},
    {"RecessiveBinary", trait(G::recessive, 0.3, E::binary, 0.4, 1, 0.3, 0.8),
     0.019656, 0.003765067488, 0.22362, 0.0440622, 0.03453794141616, 0.10647},
    {"AdditiveBinary", trait(G::additive, 0.3, E::binary, 0.4, 1, 0.1, 0.05),
     0.1008, 0.01806336, 0.4584, 0.0063, 0.00007056, 0.01365},
    {"AdditiveQuantiles", trait(G::additive, 0.3, E::quantiles, 5, 1, 0, 0.5),
     0.84, 2.1504, 4.268, 0.039375, 0.005709375, 0.0879375},
    {"AdditiveNormal", trait(G::additive, 0.2, E::normal, 0, 1, 0, 0.2),
     0.32, 0.8576, 2.28, 0.0128, 0.00137216, 0.0512},
    {"AdditiveBinaryAssociated", trait(G::additive, 0.3, E::binary, 0.4, 2, 0.2, 0.3),
     0.09942480959563998957, 0.01495588352617287434, 0.4537175908713989343,
     0.054730128786391433558, 0.0087609877478037116076, 0.12963341538715262327},
    {"DominantNormalAssociated", trait(G::dominant, 0.25, E::normal, 0, 1.5, 0.1, 0.25),
     0.24609375, 0.132659912109375, 1.24609375, 0.021212325093372159441,
     0.0008403444078828077631, 0.073378645474444779774},
    {"RecessiveRareBinary", trait(G::recessive, 0.05, E::binary, 0.1, 1, 0, 1),
     0.0002244375, 0.000162563279484375, 0.0913715625, 0.000249375, 0.000247447175390625,
     0.00249375},
};
// clang-format on

std::unique_ptr<LinearModel> built(const DesignInput& d) {
  auto model = std::make_unique<LinearModel>();
  EXPECT_EQ(build_linear_model(d, *model), DesignStatus::built);
  return model;
}

void expect_relative(double value, double expected, const std::string& what) {
  EXPECT_NEAR(value, expected, kRelative * std::fabs(expected)) << what;
}

TEST(LinearModel, InformationsAgreeWithTheExactMomentsOfEveryDesign) {
  for (const Reference& r : kReferences) {
    const auto model = built(r.design);
    const LinearInformation wald = interaction_information(*model);
    const LinearInformation joint = joint_information(*model);
    ASSERT_TRUE(wald.computed) << r.name;
    ASSERT_TRUE(joint.computed) << r.name;
    // sigma²·[E(vvᵀ)⁻¹]₄₄, the estimate's variance times N at sigma 1.
    expect_relative(1.0 / wald.information, 1.0 / r.information, std::string(r.name) + " I");
    expect_relative(wald.variance, r.variance, std::string(r.name) + " Var(g²)");
    expect_relative(wald.projected, r.projected, std::string(r.name) + " projected");
    expect_relative(joint.information, r.joint, std::string(r.name) + " q");
    expect_relative(joint.variance, r.joint_variance, std::string(r.name) + " Var(r²)");
    expect_relative(joint.projected, r.joint_projected, std::string(r.name) + " projected r");
  }
}

// With the genotype independent of the exposure the efficient covariate is the product of
// the centred coding and exposure, so I = Var(x)·Var(z); the normal exposure's three points
// give Var(z) = 1 exactly; and 100 quantiles scored to 99 have variance (k² - 1)/12.
TEST(LinearModel, IndependentCovariatesGiveTheProductOfTheirVariances) {
  struct Case {
    const char* name;
    DesignInput design;
    double expected;
  };
  const double vx = 2.0 * 0.3 * 0.7;  // additive at maf 0.3
  const Case cases[] = {
      {"binary", trait(G::additive, 0.3, E::binary, 0.25, 1, 0, 1), vx * 0.25 * 0.75},
      {"normal", trait(G::additive, 0.3, E::normal, 0, 1, 0, 1), vx},
      {"quantiles", trait(G::additive, 0.3, E::quantiles, 100, 1, 0, 1), vx * (1e4 - 1) / 12},
  };
  for (const Case& c : cases) {
    const auto model = built(c.design);
    EXPECT_NEAR(interaction_information(*model).information, c.expected, kRelative * c.expected)
        << c.name;
  }
}

// For a normal exposure the association shifts the exposure's mean within each genotype and
// leaves its variance 1, so a dominant coding (two levels, whose mean the model fits) keeps
// I = Var(x) at every or-ge; the joint test's q grows with the effects' square.
TEST(LinearModel, AnAssociationOfANormalExposureLeavesTheTwoLevelInformationAlone) {
  const double frequency = 1.0 - 0.75 * 0.75;  // dominant at maf 0.25
  for (double orge : {1.0, 1.5, 4.0}) {
    const auto model = built(trait(G::dominant, 0.25, E::normal, 0, orge, 0.1, 0.25));
    const double expected = frequency * (1.0 - frequency);
    EXPECT_NEAR(interaction_information(*model).information, expected, kRelative * expected)
        << orge;
    const auto doubled = built(trait(G::dominant, 0.25, E::normal, 0, orge, 0.2, 0.5));
    EXPECT_NEAR(joint_information(*doubled).information,
                4.0 * joint_information(*model).information,
                kRelative * joint_information(*doubled).information)
        << orge;
  }
}

// The quantiles' effects are over the whole range, as the odds ratios are: beta_ge per unit
// of the score is the value given over k - 1.
TEST(LinearModel, QuantilesTakeTheirEffectsOverTheWholeRange) {
  const auto model = built(trait(G::carrier, 0.3, E::quantiles, 5, 1, 0.2, 0.8));
  EXPECT_EQ(model->beta_ge, 0.8 / 4.0);
  EXPECT_EQ(model->beta_g, 0.2);
  EXPECT_EQ(model->points, 10);
}

TEST(LinearModel, NoEffectGivesTheJointTestNoNoncentrality) {
  const auto model = built(trait(G::additive, 0.3, E::binary, 0.4, 1, 0, 0));
  const LinearInformation joint = joint_information(*model);
  EXPECT_TRUE(joint.computed);
  EXPECT_EQ(joint.information, 0.0);
}

// The sparse check counts the subjects expected at each point (each genotype, for a normal
// exposure): the rare homozygotes of a recessive coding at maf 0.05, exposed at 0.1, are
// 0.00025 of the sample.
TEST(LinearModel, SparsePointsAreThoseExpectedToHoldFewerThanFiveSubjects) {
  const auto binary = built(trait(G::recessive, 0.05, E::binary, 0.1, 1, 0, 1));
  EXPECT_TRUE(linear_sparse_check(*binary, 19999.0));
  EXPECT_FALSE(linear_sparse_check(*binary, 20001.0));
  const auto normal = built(trait(G::recessive, 0.05, E::normal, 0, 1, 0, 1));
  EXPECT_TRUE(linear_sparse_check(*normal, 1999.0));
  EXPECT_FALSE(linear_sparse_check(*normal, 2001.0));
}

}  // namespace
}  // namespace gxeplan
