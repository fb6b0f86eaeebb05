// Tests of the cells of a study design: Hardy-Weinberg frequencies and codings, the
// exposure prevalence of the reference genotype under an association among controls, and
// the shares a normal exposure's quadrature gives against their closed forms.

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

}  // namespace
}  // namespace gxeplan
