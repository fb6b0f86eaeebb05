#pragma once
// The analyses an analyst runs on one study to test the interaction, with the rejection
// of the chosen tail at the critical value zalpha (solve/tests.h says which test runs
// which):
//  - the score test, from the fit of the model without the interaction;
//  - the Wald test, the estimate of the fitted model over its standard error;
//  - the likelihood-ratio test, the signed root of twice the gain in log likelihood
//    from the model without the interaction to the model with it;
//  - the case-only analysis, the Wald test of the slope of the exposure on the coding
//    among the cases (sim/case_only_fit.h);
//  - the joint test, twice the gain in log likelihood from the model of the exposure
//    alone to the model with the genotype and the interaction, a chi-square with 2
//    degrees of freedom without either: it rejects beyond that chi-square's upper alpha
//    quantile, alpha = P(|Z| > zalpha) the level, whatever the tail (it has none);
//  - the empirical-Bayes test, the case-control estimate shrunk towards the case-only one
//    over its delta method's standard error (solve/eb_power.h gives the formulas).
// Each 1-df statistic is standard normal without interaction, so the tails reject as the
// asymptotic power counts them: upper above zalpha, lower below -zalpha, both either.

#include "engine/test_power.h"
#include "sim/logistic_fit.h"

namespace gxeplan {

struct AnalysisOutcome {
  bool analysed = false;   // the fits the test needs converged and its statistic is a number
  bool rejected = false;   // the chosen tail rejected (never when not analysed)
  double statistic = 0.0;  // the standardised statistic (the joint test's deviance), when analysed
  double estimate = 0.0;   // the interaction's estimate (the case-only slope), when fitted
};

// The analysis of one study for the chosen tail at the critical value zalpha.
using StudyAnalysisFunction = AnalysisOutcome (*)(const FitRecords& records, Tail tail,
                                                  double zalpha);
AnalysisOutcome score_analysis(const FitRecords& records, Tail tail, double zalpha);
AnalysisOutcome wald_analysis(const FitRecords& records, Tail tail, double zalpha);
AnalysisOutcome likelihood_ratio_analysis(const FitRecords& records, Tail tail, double zalpha);
AnalysisOutcome case_only_analysis(const FitRecords& records, Tail tail, double zalpha);
AnalysisOutcome joint_analysis(const FitRecords& records, Tail tail, double zalpha);
// The 2-df tests of the codominant model's two interaction terms (the genotype as two
// indicators of an additive coding's values): the Wald, score and likelihood-ratio
// statistics, each rejecting beyond the chi-square(2)'s upper alpha quantile as the
// joint test does.
AnalysisOutcome codominant_wald_analysis(const FitRecords& records, Tail tail, double zalpha);
AnalysisOutcome codominant_score_analysis(const FitRecords& records, Tail tail, double zalpha);
AnalysisOutcome codominant_ratio_analysis(const FitRecords& records, Tail tail, double zalpha);
AnalysisOutcome eb_analysis(const FitRecords& records, Tail tail, double zalpha);

// Whether a standard normal statistic falls in the tail's rejection region.
bool rejects(Tail tail, double statistic, double zalpha);

}  // namespace gxeplan
