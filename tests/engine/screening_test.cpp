// A scan's statistics at the design's expected data against an independent route
// (tools/scan_reference.py designs: numpy fits of each statistic as an analyst computes it,
// its derivatives by the complex step): the marginal and correlation screenings, the
// case-control and case-only tests, their means per subject and the covariances of their
// influences, and the estimates and variances of the two estimators the empirical-Bayes
// estimator combines, on designs of every genotype model and exposure kind, three with a
// common disease whose frequencies hold in the population.

#include "engine/design/screening.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/design/association.h"
#include "engine/design/case_only.h"
#include "engine/design/estimate_influence.h"
#include "engine/design/fixed_alternative.h"
#include "engine/design/likelihood_ratio.h"
#include "tests/support/study_builder.h"

namespace gxeplan {
namespace {

using G = GenotypeModel;
using E = ExposureKind;

// One design with the figures expected for it. The rows are filled by position, both in the table
// and in the null correlation test, so a field added or moved here shifts the meaning of every
// number after it.
struct Reference {
  G genotype;
  double p;
  E exposure;
  // Read together with the exposure kind: the rows below give a fraction such as 0.3 for a binary
  // exposure, a whole number such as 3.0 for quantiles, and 0.0 for a normal one.
  double k_or_prevalence;
  double orge;
  double c;
  double oretb;
  double orgtb;
  double orintb;
  // Of the disease, not of the exposure. Zero also serves as a switch: design_of then leaves the
  // population option off.
  double prevalence;
  // marginal, correlation, wald, case-only; b_cc, b_co, v_cc, v_co
  double value[8];
  // The upper triangles of the covariances of the four statistics and of the four
  // estimates, row by row.
  double covariance[20];
};

// Takes only the design's fields from the row and never reads the expected figures, which is why
// the null correlation test can leave those empty.
DesignInput design_of(const Reference& r) {
  DesignInput d;
  set_genotype_and_exposure(d, r.genotype, r.p, r.exposure, r.k_or_prevalence);
  d.orge = r.orge;
  d.c = r.c;
  d.oretb = r.oretb;
  d.orgtb = r.orgtb;
  d.orintb = r.orintb;
  // The option follows from the number, so a row cannot contradict itself: 0.0 gives false, 0.1
  // gives true.
  d.population = r.prevalence > 0.0;
  d.prevalence = r.prevalence;
  return d;
}

// Each statistic's influences, and each estimate's and variance's, by the engine.
struct Influences {
  // In the order of the first four values: marginal, correlation, Wald, case-only. The test uses
  // one index for this array and for the reference figures, so the two orders must stay equal.
  StatisticInfluence statistic[4];
  // Entry n here and entry n of the controls describe one quantity and are passed on as a pair: 0
  // and 1 are the case-control and case-only estimates, 2 and 3 their variances, matching values 4
  // to 7.
  std::vector<double> cases[4];
  std::vector<double> controls[4];
  double value[8];
};

// Stops at the first computation that fails and returns false with the output only partly filled,
// so a caller must check the result before reading any of it.
bool engine_influences(const DesignModel& model, Influences& out) {
  if (!marginal_influence(model, out.statistic[0])) return false;
  if (!correlation_influence(model, out.statistic[1])) return false;
  if (!wald_influence(model, out.statistic[2])) return false;
  EstimateInfluence cc;
  EstimateInfluence co;
  if (!logistic_estimate(model, LogisticModel::interaction, RatioStatistic{}, cc)) return false;
  // The second estimate of the interaction, from the association among cases. It must be filled
  // before the next call, which turns it into the fourth statistic.
  if (!association_estimate(model, AssociationSample::cases, co)) return false;
  if (!wald_statistic(co, out.statistic[3])) return false;
  for (int n = 0; n < 4; ++n) out.value[n] = out.statistic[n].mean;
  // Both estimates come before both variances. Swapping the middle two would compare an estimate
  // near 0.37 with a variance near 40.
  out.value[4] = cc.estimate;
  out.value[5] = co.estimate;
  out.value[6] = cc.variance;
  out.value[7] = co.variance;
  // The two estimates are locals of this function, so their influences are copied out for use
  // after it returns.
  out.cases[0] = cc.estimate_cases;
  out.controls[0] = cc.estimate_controls;
  out.cases[1] = co.estimate_cases;
  out.controls[1] = co.estimate_controls;
  out.cases[2] = cc.variance_cases;
  out.controls[2] = cc.variance_controls;
  out.cases[3] = co.variance_cases;
  out.controls[3] = co.variance_controls;
  return true;
}

// The reference's fits are run to convergence and its derivatives are exact to rounding;
// a normal exposure's Gauss-Hermite nodes and the engine's lattice agree to about 1e-13 in
// these figures. Relative to each figure's size (the variances per subject reach 10^4).
constexpr double kReferenceTolerance = 1e-10;

// Absolute for references below 1 in size and relative above: at the tolerance of 1e-10, a
// reference of 0.0389 allows an error of 1e-10, one of 19147 about 1.9e-6. A purely relative error
// would fail on rounding alone where a covariance is practically zero, such as the 7e-15 in the
// table. A NaN from the engine stays NaN and fails the comparison.
double relative_error(double engine, double reference) {
  return std::fabs(engine - reference) / std::fmax(1.0, std::fabs(reference));
}

// The first seven rows, without a prevalence, have equal case-control and case-only estimates,
// such as ln 1.45 = 0.3716 in the first. With quantiles the odds ratio spans the lowest to the
// highest level, so three levels give ln 1.7 / 2 = 0.2653. In the last three rows the disease is
// common and the case-only estimate moves away from the other: 0.3196 against 0.3716 at a
// prevalence of 0.1.
TEST(Screening, StatisticsAndTheirCovariancesAgreeWithAnIndependentRoute) {
  // clang-format off
  const Reference table[] = {
      {G::carrier, 0.25, E::binary, 0.3, 1.0, 1.0, 1.3, 1.04, 1.45, 0.0,
       {0.041695227047553747, 0.046974990501876368, 0.038908564990311929, 0.058456094500025119, 0.37156355643248312, 0.37156355643248301, 91.196001053235022, 40.402350259584217},
       {0.99318852815492065, 0.12839925089443199, -0.0046648870426331535, 0.02646076969715927, 1.0208697847322932, 0.010780172490749695, 0.75459069151590596, 0.97969948483725222, 0.67068386510935873, 1.011204281397676, 91.196001053234994, 40.402350259584196, 473.88961043418692, -42.109381755282158, 40.402350259584203, -42.109381755282172, -42.109381755282186, 19147.1352976075, 3093.833318379573, 3093.833318379573}},
      {G::additive, 0.2, E::binary, 0.3, 1.0, 2.0, 1.5, 1.2, 1.5, 0.0,
       {0.10498510001394813, 0.061543657585485266, 0.054985347505347421, 0.072265168050359485, 0.40546510810816416, 0.405465108108164, 54.37672238957569, 31.481030553565962},
       {1.0052777244829472, 0.19787800913696113, -0.00068830242590371682, 0.035441090911133427, 1.0136111789450652, 0.0082083905843411964, 0.62283042117483822, 0.96111961517230371, 0.72851423108974855, 0.9464907807902887, 54.37672238957569, 31.312170176839004, 299.59392790028801, 133.98082879810119, 31.481030553565954, 107.54520581320037, 147.48286815258476, 8615.8644858720927, 3889.8261051794889, 5184.398871068106}},
      {G::dominant, 0.2, E::quantiles, 3.0, 1.0, 2.0, 1.8, 1.4, 1.7, 0.0,
       {0.1567267247608698, 0.058673478137424954, 0.048360245968867559, 0.059364556945901481, 0.2653141255310853, 0.2653141255310853, 30.098423133938056, 19.974056948422021},
       {0.9630446222028799, 0.16272150452460193, -0.0042306757497162645, -0.0018577502229329759, 0.98352027589653124, -0.0049072276557616257, 0.54429260008313618, 0.98598813950128328, 0.79395833751784362, 0.96895426583440214, 30.098423133938038, 19.918219239113103, 50.530596037193646, 46.056046448654044, 19.974056948422014, 38.498142704776157, 50.352064992123374, 1219.3460669262622, 837.13924900632855, 1104.3981697664553}},
      {G::recessive, 0.4, E::binary, 0.4, 1.0, 1.0, 1.3, 1.2, 0.6666666666666666, 0.0,
       {0.0026063311781825919, -0.036477083515016051, -0.036292309490093919, -0.051159302208931598, -0.40546510810816483, -0.40546510810816455, 124.81815628815627, 62.814188034188021},
       {0.99994594002137138, -0.018449616176278133, -0.00026958600393803267, -0.047588342700460806, 0.96691536906328202, -0.015066380447845695, 0.66842461939194897, 0.99553754525343219, 0.67048421780605327, 0.92910688263398367, 124.8181562881563, 62.814188034188021, -228.52172255080404, -751.37264532732149, 62.814188034188021, -751.37264532732229, -751.37264532732161, 70257.055701196499, 38112.830260891773, 38112.830260891766}},
      {G::additive, 0.3, E::quantiles, 4.0, 1.0, 1.5, 1.5, 1.2, 1.6, 0.0,
       {0.15331167380110591, 0.068481522943438539, 0.055535277974944175, 0.073519555369353742, 0.15666787641524516, 0.15666787641524521, 7.9583312792674992, 4.5410278951714007},
       {0.92802949162064985, 0.15057303410180986, -0.010009002995817612, 0.0086257358528168682, 0.97210818408717903, -0.0049528067177999624, 0.59758062585553962, 0.97183041015708227, 0.7129719081836573, 0.92913012736500322, 7.9583312792674796, 4.5023329510369248, 12.465827417094287, 9.176243899652075, 4.5410278951714007, 7.4657557758106226, 10.324920406101707, 219.0188738594596, 91.449042794270269, 115.57946425133481}},
      {G::carrier, 0.3, E::normal, 0.0, 1.0, 1.0, 1.5, 1.3, 1.4, 0.0,
       {0.10783411202265604, 0.1100554640028059, 0.072491477121746292, 0.11671305156174097, 0.33647223662121278, 0.33647223662121267, 21.543912255396197, 8.3111213158022377},
       {0.96865006486515881, 0.29548377725101804, -0.0086034303197652789, 0.022676399919427676, 1.0275832302715662, -0.0053400346383352115, 0.71077721715357356, 0.89476728715511233, 0.60666888835657429, 1.0146814550993677, 21.543912255396194, 8.3111213158022412, 158.53657757155608, -7.4078014074182761, 8.3111213158022412, 35.692460499246067, 7.077567834953383e-15, 3425.6266065273858, -407.71312020913717, 297.78957333170774}},
      {G::additive, 0.2, E::normal, 0.0, 1.0, 1.5, 1.6, 1.1, 1.25, 0.0,
       {0.068034485883852483, 0.072745109703698921, 0.057487729190103441, 0.085708570813202017, 0.22314355131420968, 0.22314355131420988, 15.0667080547952, 6.7782904508179831},
       {1.0018527943858309, 0.33344147842792793, 0.00030899643729485199, 0.044154278908952668, 1.043689462584122, 0.0026021384726857, 0.65303780464919148, 0.88233120238653229, 0.64801440267917809, 1.017221871080134, 15.066708054795201, 6.7346603476487701, 129.88459539152123, -5.7099413628848108, 6.7782904508179787, 36.23778566831794, -7.9681787901364535e-15, 2749.2087676110837, -95.306124412508169, 430.85602213342031}},
      {G::carrier, 0.25, E::binary, 0.3, 1.0, 1.0, 1.3, 1.04, 1.45, 0.1,
       {0.039302046239465399, 0.035498095416297663, 0.03833482273379335, 0.049753000604788357, 0.37156355643248229, 0.31958662017302314, 93.946218457458514, 41.260892831059657},
       {0.99379554221848054, 0.12737367644176797, -0.0048050506188289932, 0.023339631560678642, 1.0193065136101322, 0.012719082814139304, 0.7579740744220288, 0.97810951174058747, 0.67051456697584699, 1.0160073866801898, 93.946218457458542, 41.260892831059657, 543.43383020110173, -78.128512859932002, 41.260892831059657, -78.128512859932187, -78.128512859931988, 23727.184612798294, 3689.3665927377888, 3689.3665927377879}},
      {G::additive, 0.3, E::quantiles, 3.0, 1.0, 1.0, 1.5, 1.3, 1.5, 0.2,
       {0.15661046719673891, 0.03871172432031348, 0.052429188917298086, 0.047977103695743747, 0.20273255405408228, 0.12507353010894887, 14.952048773014575, 6.7961469658733717},
       {0.8989367938032049, 0.14804143755549753, -0.013829648350180995, 0.00036209962489724967, 0.98797787962899875, -0.0040022767722661112, 0.69502657617300534, 0.97729055422129285, 0.65801055349257365, 0.97323210439000774, 14.952048773014553, 6.8090921965114113, 27.384827924031399, 11.636810196704161, 6.8032008388018088, 12.048403804855344, 11.084402179035139, 690.89571579103961, 204.20328719530664, 177.39303815675112}},
      {G::dominant, 0.25, E::normal, 0.0, 1.0, 1.0, 1.4, 1.3, 1.5, 0.15,
       {0.095804624191212134, 0.072659836498155383, 0.091122819759233489, 0.099554947082899595, 0.40546510810816427, 0.27465595693008255, 19.799429379984765, 7.6111863248824685},
       {0.9813942739030187, 0.25337245863586316, -0.0076617278634115221, -0.0018991214596694784, 0.99792405795445804, -0.0052365767163054522, 0.68131623805524955, 0.93007575159234235, 0.64527997428276951, 1.0143330815488967, 19.799429379984762, 8.0114767198876642, 76.159383084870171, -7.1866316233529002, 7.6326601037489681, 15.164168566326486, -0.33011492211253207, 1670.8641876809961, -349.10704811431754, 232.54880693047403}},
  };
  // clang-format on
  for (const Reference& r : table) {
    // Genotype, exposure and prevalence together tell the rows apart. Prevalence is needed for
    // that, since the carrier model with a binary exposure appears both with and without one.
    SCOPED_TRACE(testing::Message()
                 << static_cast<int>(r.genotype) << " " << static_cast<int>(r.exposure)
                 << " prevalence " << r.prevalence);
    auto model = std::make_unique<DesignModel>();
    // Fatal on failure, because everything below reads the model. It ends the whole test, so later
    // rows are not tried.
    ASSERT_EQ(build_design_model(design_of(r), *model), DesignStatus::built);
    Influences in;
    ASSERT_TRUE(engine_influences(*model, in));
    for (int n = 0; n < 8; ++n)
      EXPECT_LT(relative_error(in.value[n], r.value[n]), kReferenceTolerance) << n;
    // Runs on through both pairs of loops without a reset: 0 to 9 are the statistics' triangle, 10
    // to 19 the estimates'. For a = 1 and b = 2 the first pair stands at 5, after four entries of
    // row 0 and one of row 1.
    int at = 0;
    for (int a = 0; a < 4; ++a) {
      for (int b = a; b < 4; ++b, ++at) {
        EXPECT_LT(relative_error(influence_covariance(*model, in.statistic[a], in.statistic[b]),
                                 r.covariance[at]),
                  kReferenceTolerance)
            << "statistics " << a << " " << b;
      }
    }
    // The diagonal ties in with the values above: entry 10, the variance of the case-control
    // estimate's influence, equals v_cc in every row up to rounding. Entry 14 equals v_co only in
    // the rows without a prevalence; at a prevalence of 0.2 it is 6.803 against 6.796.
    for (int a = 0; a < 4; ++a) {
      for (int b = a; b < 4; ++b, ++at) {
        EXPECT_LT(relative_error(influence_covariance(*model, in.cases[a], in.controls[a],
                                                      in.cases[b], in.controls[b]),
                                 r.covariance[at]),
                  kReferenceTolerance)
            << "estimates " << a << " " << b;
      }
    }
  }
}

// The chisq screening's null correlation, the pooled correlation of disease and exposure,
// against the correlation of the two statistics' influences at a design whose SNP has no
// effect (the delta method of every statistic, which knows nothing of the closed form): of
// every genotype model and exposure kind, one with a common disease, a weak and a strong
// exposure; none without an exposure effect, exactly.
TEST(Screening, TheNullCorrelationIsThatOfTheStatisticsOfASnpWithoutEffect) {
  // Holds just what varies between the cases; the odds ratios and the ratio of controls to cases
  // are set in the loop.
  struct Case {
    G genotype;
    double p;
    E exposure;
    double k_or_prevalence;
    double prevalence;
  };
  const Case cases[] = {
      {G::carrier, 0.25, E::binary, 0.3, 0.0},    {G::additive, 0.3, E::quantiles, 4.0, 0.0},
      {G::dominant, 0.2, E::normal, 0.0, 0.0},    {G::recessive, 0.4, E::binary, 0.4, 0.0},
      {G::additive, 0.3, E::quantiles, 3.0, 0.2},
  };
  for (const Case& c : cases) {
    // 1.0 is the case of no exposure effect, handled apart below; 1.5 and 3.0 are the weak and the
    // strong exposure.
    for (const double oretb : {1.0, 1.5, 3.0}) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(c.genotype) << " "
                                      << static_cast<int>(c.exposure) << " OR_E " << oretb);
      // By position: orge 1.0, c 1.5, then the exposure's odds ratio, then 1.0 for both the SNP
      // and the interaction, which makes this a SNP without effect. The empty braces zero the
      // expected figures, which are not used here.
      const Reference r{c.genotype, c.p, c.exposure, c.k_or_prevalence, 1.0, 1.5,
                        oretb,      1.0, 1.0,        c.prevalence,      {},  {}};
      auto model = std::make_unique<DesignModel>();
      ASSERT_EQ(build_design_model(design_of(r), *model), DesignStatus::built);
      StatisticInfluence marginal;
      StatisticInfluence correlation;
      // Required for an exposure without effect as well, although that case then leaves the loop
      // before the influences are compared.
      ASSERT_TRUE(marginal_influence(*model, marginal));
      ASSERT_TRUE(correlation_influence(*model, correlation));
      const double rho = screening_null_correlation(*model);
      // The comparison with zero is exact, so the closed form may not leave even a rounding
      // residue here.
      if (oretb == 1.0) {
        EXPECT_EQ(rho, 0.0);
        continue;
      }
      // Keeps the next check from passing merely because both sides are close to zero.
      EXPECT_GT(rho, 0.05);
      // Covariance over the root of the product of the variances, so the scale of either statistic
      // cancels. An absolute tolerance suits a correlation, which cannot exceed 1 in size.
      EXPECT_NEAR(rho,
                  influence_covariance(*model, marginal, correlation) /
                      std::sqrt(influence_covariance(*model, marginal, marginal) *
                                influence_covariance(*model, correlation, correlation)),
                  1e-12);
    }
  }
}

}  // namespace
}  // namespace gxeplan
