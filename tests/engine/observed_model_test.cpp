// The cells the analyst sees of designs measured with error, and the limits of the fits to
// them: every figure of the power (the estimate's limit, its variance per subject with
// and without interaction, each test's mean and first-order spread) against an
// independent route (tools/measurement_error_reference.py: the error models from their
// definitions, the proxy by its haplotypes, quantiles' rectangles by 30-digit quadrature,
// a normal measure on Gauss-Hermite nodes, the statistics by numpy fits and the complex
// step), the saturated design's closed form, and the identities of designs without error.

#include "engine/design/observed_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/bivariate_normal.h"
#include "engine/design/case_only.h"
#include "engine/design/design_power.h"
#include "engine/design/fixed_alternative.h"
#include "engine/design/likelihood_ratio.h"
#include "engine/design/two_terms.h"
#include "engine/normal_tail.h"
#include "engine/state/engine_state.h"
#include "tests/support/study_builder.h"

namespace gxeplan {
namespace {

using G = GenotypeModel;
using E = ExposureKind;
using TG = TrueGenotype;

struct Measured {
  G genotype;
  double p;
  E exposure;
  double k_or_prevalence;
  double orge;
  double c;
  double oretb;
  double orgtb;
  double orintb;
  double sensitivity;
  double specificity;
  double case_sensitivity;
  double case_specificity;
  double reliability;
  double genotype_r2;
  TG true_genotype;
};

DesignInput design_of(const Measured& m) {
  DesignInput d;
  set_genotype_and_exposure(d, m.genotype, m.p, m.exposure, m.k_or_prevalence);
  d.orge = m.orge;
  d.c = m.c;
  d.oretb = m.oretb;
  d.orgtb = m.orgtb;
  d.orintb = m.orintb;
  d.sensitivity = m.sensitivity;
  d.specificity = m.specificity;
  d.case_sensitivity = m.case_sensitivity;
  d.case_specificity = m.case_specificity;
  d.reliability = m.reliability;
  d.genotype_r2 = m.genotype_r2;
  d.true_genotype = m.true_genotype;
  return d;
}

// Large: on the heap.
std::unique_ptr<DesignModel> analysed(const DesignInput& d) {
  auto model = std::make_unique<DesignModel>();
  EXPECT_EQ(build_analysed_model(d, *model), DesignStatus::built);
  return model;
}

// The figures in the reference's order: betaint's limit, its variance per subject with
// and without interaction, then the mean and sd of wald, score, lrt, joint and, with
// OR_GE = 1, case-only.
std::vector<double> figures_of(const DesignModel& model, bool case_only) {
  auto counts = std::make_unique<DesignCounts>();
  PowerValues values;
  evaluate_design_power(model, kZalpha, 1.0, *counts, values);
  std::vector<double> out{model.betaint, values.varint1, values.varint0};
  const RatioStatistic null_fit = likelihood_ratio(model);
  const RatioStatistic exposure_fit = likelihood_ratio(model, RatioModel::exposure_only);
  std::vector<StatisticSpread> spreads{wald_spread(model), score_spread(model, null_fit),
                                       ratio_spread(model, null_fit),
                                       joint_spread(model, exposure_fit)};
  if (case_only) spreads.push_back(case_only_spread(model));
  for (const StatisticSpread& s : spreads) {
    EXPECT_TRUE(s.computed);
    out.push_back(s.mean);
    out.push_back(s.sd);
  }
  // The means of the deviances' roots are their statistics': the engine's per subject.
  out[7] = std::copysign(std::sqrt(null_fit.per_subject), model.betaint);
  out[9] = std::sqrt(exposure_fit.per_subject);
  return out;
}

// The reference's fits run to convergence, its derivatives are exact to rounding, its
// quadrature of the quantiles' rectangles is good to 30 digits and its Gauss-Hermite nodes
// move no figure by more than 4e-14 from 40 to 60 per component. The engine agrees to
// 4e-13 relative (the likelihood-ratio root's spread of a binary design, a difference of
// two deviances' derivatives), its normal lattice to 2e-14: the bound leaves room for maths
// libraries whose last bits differ.
constexpr double kReferenceTolerance = 1e-10;

TEST(ObservedModel, EveryFigureOfEveryKindOfErrorAgreesWithAnIndependentRoute) {
  struct Reference {
    Measured design;
    std::vector<double> figures;
  };
  // clang-format off
  const Reference table[] = {
      {{G::carrier, 0.3, E::binary, 0.3, 1.0, 1.0, 1.5, 1.5, 2.0, 0.8, 0.9, 0.0, 0.0, 1.0, 1.0, TG::analysed}, { 0.4904647011170763, 77.65615879878392, 80.392810885318511, 0.055657001373850643, 0.98561770816640792, 0.055715155527808972, 0.98878964077906573, 0.055903287917103542, 0.99596544883972848, 0.1774217522323342, 0.98741006530457465, 0.085209250999999625, 0.98618465118863041}},
      {{G::carrier, 0.2, E::binary, 0.4, 1.0, 2.0, 1.3, 1.2, 1.7, 0.85, 0.95, 0.95, 0.9, 1.0, 1.0, TG::analysed}, { 0.45335851790933096, 101.17788668279786, 107.82655131381391, 0.045071185133922699, 0.98559982791366341, 0.045118557632073994, 0.98875829403613891, 0.045271803780617952, 0.99599987345942842, 0.098209185719056347, 1.0022160188579567, 0.058066081487593353, 0.97584228687633279}},
      {{G::additive, 0.25, E::binary, 0.3, 1.4, 1.0, 1.4, 1.2, 1.5, 0.7, 0.95, 0.0, 0.0, 1.0, 1.0, TG::analysed}, { 0.26915343142108467, 47.595684899646969, 50.011002752730299, 0.039013609318737971, 0.98121991126973718, 0.039054618704368445, 0.98434808730007861, 0.039234622560138967, 0.99395129788044523, 0.13057811969905442, 0.98825252721902079}},
      {{G::carrier, 0.3, E::quantiles, 4, 1.0, 1.0, 1.5, 1.5, 2.0, 1.0, 1.0, 0.0, 0.0, 0.6, 1.0, TG::analysed}, { 0.1590155080742556, 14.388870016204647, 14.422412445581948, 0.041920469356374772, 0.99563423678779162, 0.041948442474798626, 0.99763906657904, 0.041977385231996518, 0.99934596051152969, 0.19852581404618963, 0.9873516310778252, 0.06137697363497055, 0.98714046771821895}},
      {{G::additive, 0.2, E::quantiles, 3, 1.0, 2.0, 1.8, 1.3, 1.6, 1.0, 1.0, 0.0, 0.0, 0.8, 1.0, TG::analysed}, { 0.18032279068398935, 19.397524586140939, 19.723953894527952, 0.040942792882348845, 0.98642626436309855, 0.041000131348229656, 0.99057131828356271, 0.041102498884940795, 0.9962227329964527, 0.16399215245855331, 0.99662447404089627, 0.052357854259806463, 0.96796342513638722}},
      {{G::carrier, 0.3, E::normal, 0, 1.0, 1.0, 2.0, 1.5, 1.4, 1.0, 1.0, 0.0, 0.0, 0.7, 1.0, TG::analysed}, { 0.23553056563484923, 15.906844693813897, 14.645954105277823, 0.059054807015131681, 0.95868731329404466, 0.059243972187431174, 0.96814397022880594, 0.05983968931499687, 0.98923060283114517, 0.1470824628560555, 0.98568526220959796, 0.099243073371882554, 1.0049692465148661}},
      {{G::additive, 0.3, E::normal, 0, 1.3, 1.5, 1.5, 1.2, 1.3, 1.0, 1.0, 0.0, 0.0, 0.5, 1.0, TG::analysed}, { 0.13499129751006728, 5.0361630364895813, 4.8527921528945788, 0.060152804626542281, 0.96746435964248068, 0.060341494534190541, 0.97636347757584963, 0.060783443050401641, 0.99233523872404528, 0.16049373644338605, 0.98404642281899213}},
      {{G::additive, 0.3, E::binary, 0.3, 1.0, 1.0, 1.5, 1.2, 1.5, 1.0, 1.0, 0.0, 0.0, 1.0, 0.6, TG::analysed}, { 0.32015776562682574, 40.614033498644666, 41.733545338669451, 0.050237264001321266, 0.98423220621207608, 0.050299220799085512, 0.98790309500348272, 0.050484067724237996, 0.99577699610220793, 0.10037125208333543, 0.98959723814384348, 0.07638587203984902, 0.97898016693975076}},
      {{G::dominant, 0.2, E::quantiles, 4, 1.0, 2.0, 1.6, 1.3, 1.8, 1.0, 1.0, 0.0, 0.0, 1.0, 0.8, TG::analysed}, { 0.17323211914768089, 15.653187158292772, 15.367658333504295, 0.043785168884202946, 0.99301483288072923, 0.043820173730178297, 0.9954160589711849, 0.043876344477827754, 0.99836147708379863, 0.12973326292303544, 0.99694206122717455, 0.054009060890255686, 0.9842976741070818}},
      {{G::recessive, 0.4, E::normal, 0, 1.0, 1.0, 1.5, 1.3, 1.5, 1.0, 1.0, 0.0, 0.0, 1.0, 0.7, TG::analysed}, { 0.32725669218880343, 32.74495052596987, 30.163361927752458, 0.057189508885162228, 0.91016397156403483, 0.057523796986824804, 0.92677944999914497, 0.058908400791221206, 0.97486337684455926, 0.08423904591279259, 0.96973240405021377, 0.097441859329027797, 1.0114661033125014}},
      {{G::additive, 0.3, E::binary, 0.3, 1.0, 1.0, 1.5, 1.2, 1.8, 1.0, 1.0, 0.0, 0.0, 1.0, 1.0, TG::recessive}, { 0.21225468595173949, 38.42635741682998, 41.357523788219993, 0.034240703419615943, 0.97997072382190697, 0.034260883401236578, 0.98171066531048268, 0.034326300093007293, 0.98572437245046141, 0.057447909941024722, 0.97898345800057107, 0.053296602088001993, 1.0034535969727085}},
      {{G::dominant, 0.25, E::quantiles, 3, 1.0, 1.0, 1.5, 1.3, 1.5, 1.0, 1.0, 0.0, 0.0, 1.0, 1.0, TG::additive}, { 0.24561084184700993, 25.48165265153871, 24.530346171702465, 0.048655701448860431, 0.99782266785368856, 0.048689682196770882, 0.99991429077528204, 0.048677539084252035, 0.99976691214502522, 0.14971570190997288, 0.99421996639646659, 0.067879248668034894, 0.99150163485169462}},
      {{G::additive, 0.3, E::normal, 0, 1.0, 1.0, 1.4, 1.2, 1.4, 1.0, 1.0, 0.0, 0.0, 1.0, 1.0, TG::dominant}, { 0.23801940742784644, 11.638955300431792, 10.052754925862374, 0.069767854778759436, 0.9865162313769672, 0.070021269160207816, 0.99675950903076926, 0.07074686417167976, 1.0194451418066657, 0.091051277882922999, 1.0192184652819456, 0.10366524258970924, 1.0039199854364009}},
      {{G::additive, 0.3, E::binary, 0.35, 1.0, 1.5, 1.4, 1.2, 1.6, 0.9, 0.85, 0.0, 0.0, 1.0, 0.8, TG::recessive}, { 0.1159505903983031, 37.91250432775572, 39.272542916999505, 0.018831361821132091, 1.0014541687446605, 0.018834140801516353, 1.0018975449653071, 0.018840409478325704, 1.0026388629714977, 0.04342886927383683, 1.0040641145668225, 0.025068468894231054, 0.9975659031080466}},
  };
  // clang-format on
  for (const Reference& r : table) {
    const DesignInput d = design_of(r.design);
    SCOPED_TRACE(testing::Message()
                 << static_cast<int>(d.genotype) << " " << static_cast<int>(d.exposure) << " ror "
                 << d.orintb << " se " << d.sensitivity << " rho " << d.reliability << " r2 "
                 << d.genotype_r2 << " true " << static_cast<int>(d.true_genotype));
    const auto model = analysed(d);
    EXPECT_FALSE(model->exact);
    const std::vector<double> figures = figures_of(*model, d.orge == 1.0);
    ASSERT_EQ(figures.size(), r.figures.size());
    for (std::size_t n = 0; n < figures.size(); ++n) {
      EXPECT_NEAR(figures[n], r.figures[n],
                  kReferenceTolerance * std::fmax(1.0, std::fabs(r.figures[n])))
          << "figure " << n;
    }
  }
}

// The codominant analysis's 2-df tests (engine/design/two_terms.h): each statistic's root
// per subject and its first-order spread against the reference's fits of the six- and
// four-term models and their complex-step derivatives, with the cases following a model
// of one term, measured with and without error. Agreement to 1.2e-13.
TEST(TwoTerms, EveryTestsRootAndSpreadAgreeWithAnIndependentRoute) {
  struct Reference {
    Measured design;
    std::vector<double> figures;  // wald, score, lrt: the mean and sd of each
  };
  // clang-format off
  const Reference table[] = {
      {{G::codominant, 0.3, E::binary, 0.3, 1.0, 1.0, 1.5, 1.2, 1.5, 1.0, 1.0, 0.0, 0.0, 1.0, 1.0, TG::analysed}, { 0.063533653664851364, 0.97917339888800536, 0.063680938102993703, 0.98601537201011613, 0.063940744935838623, 0.99479322488229049}},
      {{G::codominant, 0.3, E::binary, 0.3, 1.0, 1.0, 1.5, 1.2, 1.5, 1.0, 1.0, 0.0, 0.0, 1.0, 1.0, TG::recessive}, { 0.029394453700497418, 0.97659548437902521, 0.029442102053810995, 0.9814971693635971, 0.02961294667173138, 0.99367953420305244}},
      {{G::codominant, 0.25, E::quantiles, 4, 1.0, 2.0, 1.6, 1.3, 1.7, 1.0, 1.0, 0.0, 0.0, 1.0, 1.0, TG::dominant}, { 0.045010862084821905, 0.99743546328853927, 0.045047889954458568, 0.99989321841934864, 0.045035287836739039, 0.99975256855950956}},
      {{G::codominant, 0.3, E::normal, 0, 1.2, 1.0, 1.4, 1.2, 1.4, 1.0, 1.0, 0.0, 0.0, 1.0, 1.0, TG::recessive}, { 0.047719902542042704, 0.8995913336119129, 0.048089889104368858, 0.92116417971467901, 0.049327540130027027, 0.97321581809473245}},
      {{G::codominant, 0.3, E::binary, 0.35, 1.0, 1.5, 1.4, 1.2, 1.6, 0.85, 0.9, 0.0, 0.0, 1.0, 0.8, TG::analysed}, { 0.050323739248216239, 0.9885438493538673, 0.05037957624899464, 0.99184434246759878, 0.050498327990666066, 0.99700884756272379}},
  };
  // clang-format on
  for (const Reference& r : table) {
    const DesignInput d = design_of(r.design);
    SCOPED_TRACE(testing::Message()
                 << static_cast<int>(d.exposure) << " true " << static_cast<int>(d.true_genotype));
    const auto model = analysed(d);
    std::size_t n = 0;
    for (TwoTermsTest test : {TwoTermsTest::wald, TwoTermsTest::score, TwoTermsTest::lrt}) {
      const StatisticSpread spread = two_terms_spread(*model, test);
      ASSERT_TRUE(spread.computed);
      EXPECT_NEAR(spread.mean, r.figures[n], kReferenceTolerance) << static_cast<int>(test);
      EXPECT_NEAR(spread.sd, r.figures[n + 1], kReferenceTolerance) << static_cast<int>(test);
      n += 2;
    }
  }
}

// Without interaction and without error the codominant model has none: its statistics'
// roots are 0 and their spread the limit 1.
TEST(TwoTerms, WithoutInteractionTheStatisticsVanish) {
  const auto model = analysed(design_of(
      {G::codominant, 0.3, E::binary, 0.3, 1, 1, 1.5, 1.2, 1, 1, 1, 0, 0, 1, 1, TG::analysed}));
  for (TwoTermsTest test : {TwoTermsTest::wald, TwoTermsTest::score, TwoTermsTest::lrt}) {
    const StatisticSpread spread = two_terms_spread(*model, test);
    ASSERT_TRUE(spread.computed);
    EXPECT_EQ(spread.mean, 0.0);
    EXPECT_EQ(spread.sd, 1.0);
  }
}

// A two-level coding and a binary exposure measured with error leave four cells and four
// coefficients: the fit is saturated, its estimate the measured log ratio of odds ratios
// and its variance the sum of the reciprocal expected counts (the reference's closed form
// at the issue's design, 800 cases, sensitivity 0.8 and specificity 0.9, and at a design
// of differential error).
TEST(ObservedModel, ASaturatedDesignsEstimateAndVarianceAreTheMeasuredCellsClosedForm) {
  const DesignInput issue = design_of(
      {G::carrier, 0.3, E::binary, 0.3, 1, 1, 1.5, 1.5, 2, 0.8, 0.9, 0, 0, 1, 1, TG::analysed});
  const DesignInput recall = design_of({G::carrier, 0.2, E::binary, 0.4, 1, 2, 1.3, 1.2, 1.7, 0.85,
                                        0.95, 0.95, 0.9, 1, 1, TG::analysed});
  for (const DesignInput& d : {issue, recall}) {
    const auto model = analysed(d);
    ASSERT_EQ(model->cells, 4);
    // The closed form from the measured cells themselves.
    const double fcase = model->fcase;
    double log_odds[2][2];
    double reciprocal = 0.0;
    const double norm1 = std::exp(model->a1);
    for (int m = 0; m < 4; ++m) {
      const DesignCell& cell = model->cell[m];
      const double cases = cell.wcase1 * norm1 * fcase;
      const double controls = cell.share * (1.0 - fcase);
      log_odds[static_cast<int>(cell.x)][static_cast<int>(cell.z)] = std::log(cases / controls);
      reciprocal += 1.0 / cases + 1.0 / controls;
    }
    const double ror = (log_odds[1][1] - log_odds[1][0]) - (log_odds[0][1] - log_odds[0][0]);
    EXPECT_NEAR(model->betaint, ror, 1e-12);
    auto counts = std::make_unique<DesignCounts>();
    PowerValues values;
    ASSERT_TRUE(evaluate_design_power(*model, kZalpha, 1600.0, *counts, values));
    EXPECT_NEAR(values.varint1 * 1600.0, reciprocal, 1e-10 * reciprocal);
  }
}

// Non-differential error of the exposure or the genotype, with genotype and exposure
// independent among controls, leaves the null a null where the measured exposure's log
// odds stay linear (two levels, or a normal measure): the measured cells of a design
// without interaction have none, and on a saturated design every 1-df statistic then has
// spread 1, the model fitting the measured cells exactly. (Quantiles cut from a measure
// with error are not: their measured log odds bend, and the fit of a straight trend in
// the genotypes' unequal weights leaves an interaction of order 1e-5 at the null, the
// misspecified analysis's own bias.)
TEST(ObservedModel, NonDifferentialErrorKeepsTheNullWithoutInteraction) {
  const Measured designs[] = {
      {G::carrier, 0.3, E::binary, 0.3, 1, 1, 1.5, 1.5, 1, 0.8, 0.9, 0, 0, 1, 1, TG::analysed},
      {G::additive, 0.3, E::binary, 0.3, 1, 2, 1.5, 1.3, 1, 0.7, 0.95, 0, 0, 1, 0.6, TG::analysed},
      {G::dominant, 0.2, E::normal, 0, 1, 1, 1.6, 1.3, 1, 1, 1, 0, 0, 0.5, 0.6, TG::analysed},
      {G::carrier, 0.3, E::normal, 0, 1, 1, 2, 1.5, 1, 1, 1, 0, 0, 0.6, 1, TG::analysed},
  };
  for (const Measured& m : designs) {
    const auto model = analysed(design_of(m));
    SCOPED_TRACE(testing::Message()
                 << static_cast<int>(m.genotype) << " " << static_cast<int>(m.exposure));
    EXPECT_NEAR(model->betaint, 0.0, 1e-10);
    const RatioStatistic null_fit = likelihood_ratio(*model);
    ASSERT_TRUE(null_fit.fitted);
    EXPECT_LT(null_fit.per_subject, kNullDeviance);
    const StatisticSpread lrt = ratio_spread(*model, null_fit);
    ASSERT_TRUE(lrt.computed);
    if (m.genotype == G::carrier && m.exposure == E::binary) {
      EXPECT_NEAR(wald_spread(*model).sd, 1.0, 1e-10);
      EXPECT_NEAR(lrt.sd, 1.0, 1e-10);
    }
  }
}

// A measurement without error is no measurement: the analysed model is the design's own,
// bit for bit, and a measure whose error vanishes tends to it.
TEST(ObservedModel, WithoutErrorTheModelIsTheDesignsOwnAndSmallErrorsTendToIt) {
  const Measured clean{G::additive, 0.3, E::binary, 0.3, 1.2, 1, 1.5, 1.2,
                       1.5,         1,   1,         0,   0,   1, 1,   TG::analysed};
  const auto own = std::make_unique<DesignModel>();
  ASSERT_EQ(build_design_model(design_of(clean), *own), DesignStatus::built);
  const auto model = analysed(design_of(clean));
  EXPECT_TRUE(model->exact);
  EXPECT_EQ(model->betaint, own->betaint);
  EXPECT_EQ(wald_spread(*model).sd, wald_spread(*own).sd);
  // The explicit error-free values of the cases' own and of the true model are the same.
  Measured explicit_clean = clean;
  explicit_clean.case_sensitivity = 1;
  explicit_clean.true_genotype = TG::additive;
  EXPECT_TRUE(analysed(design_of(explicit_clean))->exact);

  Measured nearly = clean;
  nearly.sensitivity = 1 - 1e-9;
  const auto near = analysed(design_of(nearly));
  EXPECT_FALSE(near->exact);
  EXPECT_NEAR(near->betaint, own->betaint, 1e-8);
  EXPECT_NEAR(wald_spread(*near).sd, wald_spread(*own).sd, 1e-8);
  EXPECT_NEAR(wald_spread(*near).mean, wald_spread(*own).mean, 1e-8);
}

// Genz's bivariate normal against 30-digit quadrature (mpmath, in the reference's way:
// the normal density times the conditional normal's tail), over the three rules and the
// series near |r| = 1, and the quantile by Newton's method against its definition.
TEST(BivariateNormal, UpperOrthantsAgreeWithHighPrecisionQuadrature) {
  struct Case {
    double h, k, r, expected;
  };
  // clang-format off
  const Case cases[] = {
      {0.0, 0.0, 0.1, 0.26594214021462996287},
      {-1.0, 0.5, 0.25, 0.2795112369882928314},
      {0.7, -0.3, -0.2, 0.12510753133138482888},
      {1.2, 0.8, 0.5, 0.059655604492531622004},
      {-0.5, -1.5, 0.7, 0.68279437753544960542},
      {0.3, 0.3, -0.6, 0.056879965945502598572},
      {2.0, 1.5, 0.8, 0.01650592949780984539},
      {-0.8, 0.2, 0.9, 0.41997419798237917098},
      {0.5, 0.6, 0.93, 0.23819897944639914969},
      {-1.1, -1.0, 0.97, 0.828533229047138848},
      {0.2, -0.2, 0.999, 0.42074029056089697262},
      {1.5, 1.5, 0.9999, 0.06607648409721447893},
      {-0.4, 0.9, -0.95, 0.0024945994124061618954},
      {0.1, 0.0, -0.99, 0.0079658585903420905926},
      {-2.5, 1.0, 0.95, 0.15865525393145705141},
      {0.0, 0.0, 0.7745966692414834, 0.39102355421224373976},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_NEAR(bivariate_upper(c.h, c.k, c.r), c.expected, 1e-15)
        << c.h << " " << c.k << " " << c.r;
  }
  for (int k = 2; k <= 100; k += 7) {
    for (int m = 1; m < k; ++m) {
      const double p = static_cast<double>(m) / k;
      double lower = 0.0, upper = 0.0, density = 0.0;
      cumnorm(normal_quantile(p), lower, upper, density);
      EXPECT_NEAR(lower, p, 4e-16) << m << "/" << k;
    }
  }
}

}  // namespace
}  // namespace gxeplan
