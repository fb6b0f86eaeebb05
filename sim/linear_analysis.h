#pragma once
// The analyses an analyst runs on one study of a quantitative trait, from the least-squares
// factorisation of its subjects with the covariates 1, x, z and x·z in that order
// (sim/linear_fit.h):
//  - the t test: the estimate of beta_ge over its standard error sqrt(RSS/nu)/|R₄₄|, nu the
//    subjects less 4, beyond the t distribution's critical value;
//  - the F test of the model without the interaction, (RSS₀ - RSS)/(RSS/nu), RSS₀ the
//    residual sum of that model, its signed root (by the estimate's sign) beyond the same
//    critical value: the square of the t statistic, as the algebra says;
//  - the score test U/sqrt(V̂): U the score of x·z at the fit without it and V̂ its
//    information at that fit's residual variance RSS₀/n, referred to the standard normal;
//  - the joint F test of beta_g and beta_ge, ((RSS_R - RSS)/2)/(RSS/nu) with RSS_R the
//    residual sum of the model of 1 and z alone, beyond the F's critical value.
// An analysis fails when the sample leaves a coefficient unidentified (a zero of R's
// diagonal) or its residual sum is 0.

#include "engine/test_power.h"
#include "sim/analysis.h"
#include "sim/linear_fit.h"

namespace gxeplan {

// The critical values of a row's analyses at its number of subjects and level.
struct LinearCriticals {
  double t = 0.0;  // the t's upper alpha/2 quantile with nu degrees of freedom
  double z = 0.0;  // the standard normal's
  double f = 0.0;  // the F's upper alpha quantile with 2 and nu degrees of freedom
};

using LinearAnalysisFunction = AnalysisOutcome (*)(const GivensLeastSquares& fit, Tail tail,
                                                   const LinearCriticals& critical);
AnalysisOutcome linear_t_analysis(const GivensLeastSquares& fit, Tail tail,
                                  const LinearCriticals& critical);
AnalysisOutcome linear_f_analysis(const GivensLeastSquares& fit, Tail tail,
                                  const LinearCriticals& critical);
AnalysisOutcome linear_score_analysis(const GivensLeastSquares& fit, Tail tail,
                                      const LinearCriticals& critical);
AnalysisOutcome linear_joint_analysis(const GivensLeastSquares& fit, Tail tail,
                                      const LinearCriticals& critical);

}  // namespace gxeplan
