#pragma once
// The case-only analysis of a simulated study: among the cases, the exposure regressed on
// the coded genotype (engine/design/case_only.h gives the models and why they are exact).
//  - A measured exposure (records.measured, a normal exposure's values): least squares of
//    z on (1, x) over the cases, each record weighted by its cases, the slope's variance
//    s²/Sxx with s² the residual sum of squares over n - 2, as lm() gives it.
//  - Levels (quantiles, binary) and a coding of 0 and 1: the logistic model of the coding
//    on the exposure among the cases, fit_logistic's FitModel::case_only.
//  - Levels and a coding of three values (additive): the equivalent model of the coding
//    given the level, P(x_j | z) proportional to exp(l_j + b·x_j·z), l_0 = 0, by
//    Newton-Raphson with step halving, the slope's variance from the inverse information;
//    for two codings it is the logistic model itself.

#include "sim/logistic_fit.h"

namespace gxeplan {

struct CaseOnlyFit {
  FitStatus status = FitStatus::not_converged;
  double slope = 0.0;     // the estimate of betaint
  double variance = 0.0;  // its estimated variance
};

CaseOnlyFit fit_case_only(const FitRecords& records);

// The model of the coding given the level, for any number of codings up to three (the
// path of three codings, open to two for the tests).
CaseOnlyFit fit_coding_given_level(const FitRecords& records);

}  // namespace gxeplan
