#pragma once
// The analysis an analyst runs on one study for each test of the interaction, with the
// rejection of the chosen tail at the critical value zalpha:
//  - wald-null: the score test, from the fit of the model without the interaction (the
//    test whose power the null variance in the critical value describes);
//  - wald: the Wald test, the estimate of the fitted model over its standard error;
//  - lrt: the likelihood-ratio test, the signed root of twice the gain in log likelihood
//    from the model without the interaction to the model with it;
//  - case-only: the Wald test of the slope of the coding on the exposure among the cases.
// Each statistic is standard normal without interaction, so the tails reject as the
// asymptotic power counts them: upper above zalpha, lower below -zalpha, both either.

#include "engine/test_power.h"
#include "sim/logistic_fit.h"

namespace gxeplan {

struct AnalysisOutcome {
  bool analysed = false;   // the fits the test needs converged and its statistic is a number
  bool rejected = false;   // the chosen tail rejected (never when not analysed)
  double statistic = 0.0;  // the standardised statistic, when analysed
  double estimate = 0.0;   // the interaction's estimate (the case-only slope), when fitted
};

AnalysisOutcome analyse_study(const FitRecords& records, TestKind test, Tail tail, double zalpha);

// Whether a standard normal statistic falls in the tail's rejection region.
bool rejects(Tail tail, double statistic, double zalpha);

}  // namespace gxeplan
