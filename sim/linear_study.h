#pragma once
// Simulated studies of a quantitative trait: n subjects drawn from the population of a
// built linear model (engine/design/linear_model.h), each fitted into the least-squares
// factorisation as it is drawn (sim/linear_fit.h) and the study analysed by the row's test
// (sim/linear_analysis.h).

#include <cstdint>
#include <random>

#include "engine/design/linear_model.h"
#include "engine/test_power.h"
#include "sim/linear_analysis.h"
#include "sim/linear_fit.h"
#include "sim/simulate_power.h"

namespace gxeplan {

// Draws one study of n subjects into fit (covariates 1, x, z, x·z): the numbers of each
// genotype and exposure level multinomial over the points' shares, or for a normal exposure
// the genotypes over their frequencies and each subject's exposure from N(log(orge)·x, 1);
// then each subject's trait beta_g·x + beta_e·z + beta_ge·x·z + sigma·e with e standard
// normal (the intercept, which no test concerns, 0). The draws are the samplers' own
// (sim/samplers.h), the same with every standard library. False, drawing nothing, when n is
// below 1 or a share is not usable.
bool draw_linear_study(const LinearModel& model, std::int64_t n, std::mt19937_64& rng,
                       GivensLeastSquares& fit);

struct LinearStudyAnalysis {
  LinearAnalysisFunction analyse = linear_t_analysis;
  bool estimates = true;  // the analysis gives the interaction's estimate
  Tail tail = Tail::both;
  LinearCriticals critical;
};

// nstudies studies of n subjects drawn and analysed, as simulate_power does for a
// case-control design: the same summary, from rng alone, a run of n studies followed by one
// of m giving the figures of a run of n + m.
SimulationSummary simulate_linear_power(const LinearModel& model, std::int64_t n,
                                        std::int32_t nstudies, std::mt19937_64& rng,
                                        const LinearStudyAnalysis& analysis);

}  // namespace gxeplan
