// The first-order spread of the tests' statistics at a fixed alternative: each test's mean
// and sd on a table of designs of every genotype model and exposure kind against an
// independent route (tools/fixed_alternative_reference.py: numpy fits of the statistics
// as an analyst computes them, their derivatives by the complex step, a normal exposure on
// Gauss-Hermite nodes); the identity sd = 1 of every 1-df statistic without interaction;
// and the score test's spread without the information's part against Self and Mauritsen's
// form (tools/score_test_reference.py).

#include "engine/design/fixed_alternative.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/design/case_only.h"
#include "engine/design/likelihood_ratio.h"
#include "engine/state/engine_state.h"
#include "engine/test_power.h"
#include "tests/support/study_builder.h"

namespace gxeplan {
namespace {

using G = GenotypeModel;
using E = ExposureKind;
using T = TestKind;

DesignInput design(G genotype, double p, E exposure, double k_or_prevalence, double orge, double c,
                   double oretb, double orgtb, double orintb) {
  DesignInput d;
  set_genotype_and_exposure(d, genotype, p, exposure, k_or_prevalence);
  d.orge = orge;
  d.c = c;
  d.oretb = oretb;
  d.orgtb = orgtb;
  d.orintb = orintb;
  return d;
}

// Large: built on the heap.
std::unique_ptr<DesignModel> built(const DesignInput& d) {
  auto model = std::make_unique<DesignModel>();
  EXPECT_EQ(build_design_model(d, *model), DesignStatus::built);
  return model;
}

StatisticSpread spread_of(const DesignModel& model, T test) {
  switch (test) {
    case T::wald:
      return wald_spread(model);
    case T::score:
      return score_spread(model, likelihood_ratio(model));
    case T::lrt:
      return ratio_spread(model, likelihood_ratio(model));
    case T::joint:
      return joint_spread(model, likelihood_ratio(model, RatioModel::exposure_only));
    case T::case_only:
      return case_only_spread(model);
    case T::wald_null:
    case T::eb:
      break;
  }
  return {};
}

struct Reference {
  G genotype;
  double p;
  E exposure;
  double k_or_prevalence;
  double orge;
  double c;
  double oretb;
  double orgtb;
  double orintb;
  T test;
  double mean;
  double sd;
};

// The reference's fits are run to convergence and its derivatives are exact to rounding;
// its Gauss-Hermite nodes move no figure by more than 4e-14 from 60 to 100 per genotype.
// The engine agrees to 5e-14, and to 6e-11 for the Wald test of the normal exposure at an
// odds ratio of 2.5 per SD, where its lattice's error is largest: the bound leaves room
// for maths libraries whose last bits differ.
constexpr double kReferenceTolerance = 1e-8;

TEST(FixedAlternative, EveryTestsMeanAndSpreadAgreeWithAnIndependentRoute) {
  // clang-format off
  const Reference table[] = {
      {G::carrier, 0.4, E::quantiles, 2, 1, 2, 0.25, 0.25, 1.8, T::wald, 0.050797572074969218, 1.0442784509583949},
      {G::carrier, 0.4, E::quantiles, 2, 1, 2, 0.25, 0.25, 1.8, T::score, 0.051080235997039411, 1.0603969656907264},
      {G::carrier, 0.4, E::quantiles, 2, 1, 2, 0.25, 0.25, 1.8, T::lrt, 0.049986716982880888, 1.0192824312649706},
      {G::carrier, 0.4, E::quantiles, 2, 1, 2, 0.25, 0.25, 1.8, T::joint, 0.23998151824134345, 0.95394231561125753},
      {G::carrier, 0.4, E::quantiles, 2, 1, 2, 0.25, 0.25, 1.8, T::case_only, 0.056327750352193964, 1.0674112075496243},
      {G::carrier, 0.3, E::normal, 0, 1, 1, 2.5, 2, 1.4, T::wald, 0.062460344573333049, 0.95300866209412372},
      {G::carrier, 0.3, E::normal, 0, 1, 1, 2.5, 2, 1.4, T::score, 0.062765050832636463, 0.96732425322389337},
      {G::carrier, 0.3, E::normal, 0, 1, 1, 2.5, 2, 1.4, T::lrt, 0.063393621582614537, 0.98911471205606172},
      {G::carrier, 0.3, E::normal, 0, 1, 1, 2.5, 2, 1.4, T::joint, 0.19585461757833281, 0.98472140965941191},
      {G::carrier, 0.3, E::normal, 0, 1, 1, 2.5, 2, 1.4, T::case_only, 0.118303400069496, 1.0071284411812713},
      {G::additive, 0.2, E::binary, 0.3, 1, 2, 1.5, 1.2, 1.5, T::wald, 0.054985347505347421, 0.98036708184858168},
      {G::additive, 0.2, E::binary, 0.3, 1, 2, 1.5, 1.2, 1.5, T::score, 0.055088029030378044, 0.98586332570129975},
      {G::additive, 0.2, E::binary, 0.3, 1, 2, 1.5, 1.2, 1.5, T::lrt, 0.055315103709832301, 0.99494855208955457},
      {G::additive, 0.2, E::binary, 0.3, 1, 2, 1.5, 1.2, 1.5, T::joint, 0.11161873723363949, 0.99592476122574225},
      {G::additive, 0.2, E::binary, 0.3, 1, 2, 1.5, 1.2, 1.5, T::case_only, 0.072265168050359527, 0.97287757749384318},
      {G::dominant, 0.25, E::normal, 0, 1.5, 1, 1.4, 1.3, 1.5, T::wald, 0.092281262770723224, 0.98201901730762375},
      {G::dominant, 0.25, E::normal, 0, 1.5, 1, 1.4, 1.3, 1.5, T::score, 0.092816319504688299, 0.9991514519701491},
      {G::dominant, 0.25, E::normal, 0, 1.5, 1, 1.4, 1.3, 1.5, T::lrt, 0.092694656890256452, 0.99950514259906797},
      {G::dominant, 0.25, E::normal, 0, 1.5, 1, 1.4, 1.3, 1.5, T::joint, 0.13849776935814542, 1.0039854461320832},
      {G::recessive, 0.4, E::binary, 0.4, 1, 1, 1.3, 1.2, 1 / 1.5, T::wald, -0.036292309490093919, 0.99776627786943783},
      {G::recessive, 0.4, E::binary, 0.4, 1, 1, 1.3, 1.2, 1 / 1.5, T::score, -0.036336079496716245, 1.0013738390745326},
      {G::recessive, 0.4, E::binary, 0.4, 1, 1, 1.3, 1.2, 1 / 1.5, T::lrt, -0.036306445727399363, 1.0003492445790594},
      {G::recessive, 0.4, E::binary, 0.4, 1, 1, 1.3, 1.2, 1 / 1.5, T::joint, 0.036572409021866897, 1.0002163382650995},
      {G::recessive, 0.4, E::binary, 0.4, 1, 1, 1.3, 1.2, 1 / 1.5, T::case_only, -0.051159302208931598, 0.96390190508888596},
      {G::additive, 0.3, E::quantiles, 4, 1, 1.5, 1.5, 1.2, 1.6, T::wald, 0.055535277974944175, 0.98581459218104617},
      {G::additive, 0.3, E::quantiles, 4, 1, 1.5, 1.5, 1.2, 1.6, T::score, 0.055652667786983509, 0.99205259111571042},
      {G::additive, 0.3, E::quantiles, 4, 1, 1.5, 1.5, 1.2, 1.6, T::lrt, 0.05576493194415727, 0.99712460374337697},
      {G::additive, 0.3, E::quantiles, 4, 1, 1.5, 1.5, 1.2, 1.6, T::joint, 0.15689640596452953, 0.98877752511533024},
      {G::additive, 0.3, E::quantiles, 4, 1, 1.5, 1.5, 1.2, 1.6, T::case_only, 0.073519555369353826, 0.963913962636192},
      {G::dominant, 0.2, E::quantiles, 3, 1, 2, 1.8, 1.4, 1.7, T::wald, 0.048360245968867559, 0.99296935476442738},
      {G::dominant, 0.2, E::quantiles, 3, 1, 2, 1.8, 1.4, 1.7, T::score, 0.048408498188606, 0.99596282386517365},
      {G::dominant, 0.2, E::quantiles, 3, 1, 2, 1.8, 1.4, 1.7, T::lrt, 0.04845560238898964, 0.99839388894321424},
      {G::dominant, 0.2, E::quantiles, 3, 1, 2, 1.8, 1.4, 1.7, T::joint, 0.15740514367256336, 0.99397947617898641},
      {G::dominant, 0.2, E::quantiles, 3, 1, 2, 1.8, 1.4, 1.7, T::case_only, 0.059364556945901481, 0.98435474592973959},
      {G::additive, 0.3, E::binary, 0.35, 0.6, 2, 1.4, 1.2, 1.7, T::wald, 0.07950175355436645, 0.97414622133262219},
      {G::additive, 0.3, E::binary, 0.35, 0.6, 2, 1.4, 1.2, 1.7, T::score, 0.079758803080018661, 0.98369839296588213},
      {G::additive, 0.3, E::binary, 0.35, 0.6, 2, 1.4, 1.2, 1.7, T::lrt, 0.080106294188404467, 0.99386263536318731},
      {G::additive, 0.3, E::binary, 0.35, 0.6, 2, 1.4, 1.2, 1.7, T::joint, 0.14886602219827541, 0.98953397944741062},
      {G::additive, 0.2, E::normal, 0, 1, 1.5, 1.6, 1.1, 1.25, T::wald, 0.057487729190103441, 0.93932486520188119},
      {G::additive, 0.2, E::normal, 0, 1, 1.5, 1.6, 1.1, 1.25, T::score, 0.057673003227147662, 0.9479678724645193},
      {G::additive, 0.2, E::normal, 0, 1, 1.5, 1.6, 1.1, 1.25, T::lrt, 0.058674733914953585, 0.98307178702899745},
      {G::additive, 0.2, E::normal, 0, 1, 1.5, 1.6, 1.1, 1.25, T::joint, 0.076930122490669106, 0.98495905665566119},
      {G::additive, 0.2, E::normal, 0, 1, 1.5, 1.6, 1.1, 1.25, T::case_only, 0.085708570813202017, 1.0085741772820351},
      {G::recessive, 0.3, E::normal, 0, 1, 1, 1.4, 1.3, 0.7, T::wald, -0.052946270252740263, 1.0030806129008418},
      {G::recessive, 0.3, E::normal, 0, 1, 1, 1.4, 1.3, 0.7, T::score, -0.05353314045606615, 1.0368992767223504},
      {G::recessive, 0.3, E::normal, 0, 1, 1, 1.4, 1.3, 0.7, T::lrt, -0.052741093944400103, 1.0120407834849312},
      {G::recessive, 0.3, E::normal, 0, 1, 1, 1.4, 1.3, 0.7, T::joint, 0.065523041843668153, 1.0096511380723632},
      {G::recessive, 0.3, E::normal, 0, 1, 1, 1.4, 1.3, 0.7, T::case_only, -0.07839258397497878, 1.0127481704185648},
  };
  // clang-format on
  for (const Reference& r : table) {
    SCOPED_TRACE(testing::Message()
                 << static_cast<int>(r.genotype) << " " << static_cast<int>(r.exposure) << " orge "
                 << r.orge << " ror " << r.orintb << " test " << static_cast<int>(r.test));
    const auto model = built(design(r.genotype, r.p, r.exposure, r.k_or_prevalence, r.orge, r.c,
                                    r.oretb, r.orgtb, r.orintb));
    const StatisticSpread spread = spread_of(*model, r.test);
    ASSERT_TRUE(spread.computed);
    EXPECT_NEAR(spread.mean, r.mean, kReferenceTolerance);
    EXPECT_NEAR(spread.sd, r.sd, kReferenceTolerance);
  }
}

// Without interaction the alternative is the null model, and each 1-df statistic's
// influence is the efficient score's g·r/sqrt(V): its variance over cases and controls is
// Σ n·pi·(1 - pi)·g²/V = 1, and the means vanish since g is orthogonal to the intercept in
// the weights. The likelihood-ratio root takes 1 there by definition; the others compute it.
constexpr double kIdentityTolerance = 1e-12;

TEST(FixedAlternative, WithoutInteractionEveryStandardisedStatisticHasSpreadOne) {
  const DesignInput designs[] = {
      design(G::carrier, 0.4, E::quantiles, 2, 1, 2, 0.25, 0.25, 1),
      design(G::dominant, 0.2, E::quantiles, 5, 1, 0.5, 1.8, 1.4, 1),
      design(G::additive, 0.2, E::binary, 0.3, 1, 2, 1.5, 1.2, 1),
      design(G::additive, 0.3, E::binary, 0.35, 0.6, 2, 1.4, 1.2, 1),
      design(G::carrier, 0.3, E::normal, 0, 1, 1, 2.5, 2, 1),
      design(G::recessive, 0.3, E::normal, 0, 1.5, 3, 1.4, 0.7, 1),
  };
  for (const DesignInput& d : designs) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(d.genotype) << " "
                                    << static_cast<int>(d.exposure) << " orge " << d.orge);
    const auto model = built(d);
    for (T test : {T::wald, T::score, T::lrt, T::case_only}) {
      if (test == T::case_only && d.orge != 1.0) continue;
      const StatisticSpread spread = spread_of(*model, test);
      ASSERT_TRUE(spread.computed) << static_cast<int>(test);
      EXPECT_NEAR(spread.sd, 1.0, kIdentityTolerance) << static_cast<int>(test);
      EXPECT_NEAR(spread.mean, 0.0, kIdentityTolerance) << static_cast<int>(test);
    }
  }
}

// The roots of deviances have no derivative at the null, where the engine takes sd = 1;
// near it their spreads tend to 1 as every statistic's does, by O(log ROR).
TEST(FixedAlternative, TheDeviancesRootsTendToSpreadOneNearTheNull) {
  for (const double ror : {1.01, 1.0 / 1.01}) {
    const auto near = built(design(G::carrier, 0.4, E::quantiles, 2, 1, 2, 0.25, 0.25, ror));
    const StatisticSpread lrt = spread_of(*near, T::lrt);
    ASSERT_TRUE(lrt.computed);
    EXPECT_NEAR(lrt.sd, 1.0, 0.01);
    EXPECT_NEAR(lrt.sd, spread_of(*near, T::wald).sd, 0.002);
  }
  const auto null_genotype = built(design(G::additive, 0.2, E::binary, 0.3, 1, 2, 1.5, 1.01, 1.0));
  const StatisticSpread joint = spread_of(*null_genotype, T::joint);
  ASSERT_TRUE(joint.computed);
  EXPECT_NEAR(joint.sd, 1.0, 0.01);
  const auto null = built(design(G::additive, 0.2, E::binary, 0.3, 1, 2, 1.5, 1, 1));
  EXPECT_EQ(spread_of(*null, T::joint).sd, 1.0);
  EXPECT_EQ(spread_of(*null, T::lrt).sd, 1.0);
}

// Self and Mauritsen's form, the score's mean and variance under the alternative with the
// information at its limit, is the engine's score spread without the information's part:
// tools/score_test_reference.py (numpy, a normal exposure on a grid of step 1/400) gives
// the powers of the upper tail, the lower tail and both at these designs and cases. The
// engine agrees to 5e-13, the printed digits.
constexpr double kScoreReferenceTolerance = 1e-10;

TEST(FixedAlternative, TheScoresOwnSpreadIsSelfAndMauritsensForm) {
  struct Case {
    DesignInput design;
    double ncases;
    double power[3];  // upper, lower, both
  };
  const Case cases[] = {
      {design(G::carrier, 0.4, E::quantiles, 2, 1, 2, 0.25, 0.25, 1.8),
       1200,
       {0.84886159794, 1.3562177145e-06, 0.848862954158}},
      {design(G::dominant, 0.3, E::normal, 0, 1, 1, 1.5, 1.3, 1.5),
       382,
       {0.713303073334, 5.75133516092e-06, 0.713308824669}},
      {design(G::recessive, 0.4, E::binary, 0.4, 1, 1, 1.3, 1.2, 1 / 1.5),
       2199,
       {6.6835940109e-06, 0.672973156945, 0.672979840539}},
  };
  for (const Case& c : cases) {
    const auto model = built(c.design);
    const RatioStatistic null_fit = likelihood_ratio(*model);
    StatisticInfluence alone;
    ASSERT_TRUE(score_influence(*model, null_fit, alone, true));
    const double mean = std::sqrt((c.design.c + 1.0) * c.ncases) * alone.mean;
    const double sd = influence_sd(*model, alone);
    for (Tail tail : {Tail::upper, Tail::lower, Tail::both}) {
      EXPECT_NEAR(tail_power(tail, kZalpha, mean, sd), c.power[static_cast<int>(tail)],
                  kScoreReferenceTolerance)
          << c.ncases << " cases, tail " << static_cast<int>(tail);
    }
    // The full delta method adds the information's own variance.
    EXPECT_NE(score_spread(*model, null_fit).sd, sd);
  }
}

}  // namespace
}  // namespace gxeplan
