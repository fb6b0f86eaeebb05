// Tests of the cells of a study design: Hardy-Weinberg frequencies and codings, the
// exposure prevalence of the reference genotype under an association among controls, the
// shares a normal exposure's quadrature gives against their closed forms, and a common
// disease's controls, whose mixture with the cases is the population again.

#include "engine/design/design_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace gxeplan {
namespace {

TEST(DesignModel, GenotypeFrequenciesAreHardyWeinbergProportionsWithTheirCodings) {
  struct Case {
    GenotypeModel model;
    double coding[3];
  };
  const Case cases[] = {{GenotypeModel::dominant, {0, 1, 1}},
                        {GenotypeModel::recessive, {0, 0, 1}},
                        {GenotypeModel::additive, {0, 1, 2}}};
  for (const Case& c : cases) {
    DesignInput d;
    d.genotype = c.model;
    d.maf = 0.25;
    double frequency[3];
    double coding[3];
    ASSERT_EQ(genotype_levels(d, frequency, coding), 3);
    EXPECT_EQ(frequency[0], 0.5625);
    EXPECT_EQ(frequency[1], 0.375);
    EXPECT_EQ(frequency[2], 0.0625);
    for (int g = 0; g < 3; ++g) EXPECT_EQ(coding[g], c.coding[g]);
  }
  DesignInput carrier;
  carrier.probg = 0.3;
  double frequency[3];
  double coding[3];
  ASSERT_EQ(genotype_levels(carrier, frequency, coding), 2);
  EXPECT_EQ(frequency[1], 0.3);
  EXPECT_EQ(coding[1], 1.0);
}

TEST(DesignModel, TheBaseExposurePrevalenceGivesThePrevalenceAmongAllControls) {
  for (GenotypeModel genotype : {GenotypeModel::carrier, GenotypeModel::dominant,
                                 GenotypeModel::recessive, GenotypeModel::additive}) {
    for (double orge : {0.2, 0.8, 1.25, 6.0}) {
      for (double prevalence : {0.01, 0.3, 0.9}) {
        DesignInput d;
        d.genotype = genotype;
        d.probg = 0.4;
        d.maf = 0.3;
        d.orge = orge;
        d.exposure_prev = prevalence;
        const double base = base_exposure_prevalence(d);
        double frequency[3];
        double coding[3];
        const int genotypes = genotype_levels(d, frequency, coding);
        double among_all = 0.0;
        for (int g = 0; g < genotypes; ++g) {
          const double odds = base / (1.0 - base) * std::pow(orge, coding[g]);
          among_all += frequency[g] * odds / (1.0 + odds);
        }
        EXPECT_NEAR(among_all, prevalence, 1e-15 * (1.0 + prevalence));
      }
    }
  }
  DesignInput independent;
  independent.exposure_prev = 0.3;
  EXPECT_EQ(base_exposure_prevalence(independent), 0.3);
}

// Each genotype's controls are N(log(orge)·x, 1); its cases are normal again with the
// mean shifted by betae + betaint·x, and their share is P(g)·exp(betag·x + b·mu + b²/2) up
// to the normaliser. The quadrature's shares must give these moments.
TEST(DesignModel, ANormalExposuresNodesGiveTheClosedFormSharesAndMeans) {
  DesignInput d;
  d.genotype = GenotypeModel::additive;
  d.maf = 0.3;
  d.exposure = ExposureKind::normal;
  d.orge = 1.6;
  d.c = 1;
  d.oretb = 2.0;
  d.orgtb = 1.3;
  d.orintb = 1.5;
  auto model = std::make_unique<DesignModel>();
  ASSERT_EQ(build_design_model(d, *model), DesignStatus::built);
  const DesignCell& reference = model->cell[model->reference];
  EXPECT_EQ(reference.x, 0.0);
  EXPECT_EQ(reference.z, 0.0);

  double frequency[3];
  double coding[3];
  genotype_levels(d, frequency, coding);
  double closed[3];
  double closed_total = 0.0;
  for (int g = 0; g < 3; ++g) {
    const double mu = std::log(d.orge) * coding[g];
    const double b = model->betae + model->betaint * coding[g];
    closed[g] = frequency[g] * std::exp(model->betag * coding[g] + b * mu + b * b / 2.0);
    closed_total += closed[g];
  }
  for (int g = 0; g < 3; ++g) {
    double controls = 0.0, control_mean = 0.0, cases = 0.0, case_mean = 0.0;
    for (int m = 0; m < model->cells; ++m) {
      const DesignCell& cell = model->cell[m];
      if (cell.genotype != g) continue;
      controls += cell.share;
      control_mean += cell.share * cell.z;
      cases += cell.wcase1 * std::exp(model->a1);
      case_mean += cell.wcase1 * std::exp(model->a1) * cell.z;
    }
    const double mu = std::log(d.orge) * coding[g];
    EXPECT_NEAR(controls, frequency[g], 1e-15);
    EXPECT_NEAR(control_mean / controls, mu, 1e-13);
    EXPECT_NEAR(cases, closed[g] / closed_total, 1e-13);
    EXPECT_NEAR(case_mean / cases, mu + model->betae + model->betaint * coding[g], 1e-13);
  }
}

// With the frequencies the population's and a prevalence K, the controls are its non-cases
// and the cases its cases: K·cases + (1 - K)·controls is the population again, genotype and
// exposure independent with the frequencies given, and the cases' share of each cell over
// the population's is the disease model's risk, its odds exp(a + predictor).
TEST(DesignModel, ACommonDiseasesCasesAndControlsMixBackToThePopulation) {
  for (const ExposureKind exposure : {ExposureKind::binary, ExposureKind::quantiles}) {
    for (const double prevalence : {0.05, 0.3}) {
      DesignInput d;
      d.genotype = GenotypeModel::additive;
      d.maf = 0.3;
      d.exposure = exposure;
      d.exposure_prev = 0.4;
      d.k = 3;
      d.c = 1.0;
      d.oretb = 1.8;
      d.orgtb = 1.3;
      d.orintb = 1.6;
      d.population = true;
      d.prevalence = prevalence;
      auto model = std::make_unique<DesignModel>();
      ASSERT_EQ(build_design_model(d, *model), DesignStatus::built);
      ASSERT_TRUE(model->prevalent);
      double frequency[3];
      double coding[3];
      genotype_levels(d, frequency, coding);
      const double norm = std::exp(model->a1);
      double risk = 0.0;
      for (int m = 0; m < model->cells; ++m) {
        const DesignCell& cell = model->cell[m];
        const double cases = cell.wcase1 * norm;
        const double population = prevalence * cases + (1.0 - prevalence) * cell.share;
        const double exposed = exposure == ExposureKind::binary
                                   ? (cell.z == 1.0 ? d.exposure_prev : 1.0 - d.exposure_prev)
                                   : 1.0 / d.k;
        EXPECT_NEAR(population, frequency[cell.genotype] * exposed, 1e-15) << m;
        const double eta = model->intercept + (model->betaint * cell.x * cell.z +
                                               model->betag * cell.x + model->betae * cell.z);
        EXPECT_NEAR(prevalence * cases / population, 1.0 / (1.0 + std::exp(-eta)), 1e-14) << m;
        risk += population / (1.0 + std::exp(-eta));
      }
      EXPECT_NEAR(risk, prevalence, 1e-15);
    }
  }
  // A rare disease leaves the design as its controls' reading gives it.
  DesignInput rare;
  rare.probg = 0.3;
  rare.exposure = ExposureKind::binary;
  rare.exposure_prev = 0.4;
  rare.c = 1.0;
  rare.oretb = 1.8;
  rare.orgtb = 1.3;
  rare.orintb = 1.6;
  auto controls = std::make_unique<DesignModel>();
  ASSERT_EQ(build_design_model(rare, *controls), DesignStatus::built);
  rare.population = true;
  auto population = std::make_unique<DesignModel>();
  ASSERT_EQ(build_design_model(rare, *population), DesignStatus::built);
  EXPECT_FALSE(population->prevalent);
  for (int m = 0; m < controls->cells; ++m) {
    EXPECT_EQ(controls->cell[m].share, population->cell[m].share);
    EXPECT_EQ(controls->cell[m].wcase1, population->cell[m].wcase1);
  }
}

}  // namespace
}  // namespace gxeplan
