#pragma once
// The empirical-Bayes test of the interaction (Mukherjee and Chatterjee, "Exploiting gene-
// environment independence for analysis of case-control studies: an empirical Bayes-type
// shrinkage estimator to trade-off between bias and efficiency", Biometrics 64, 2008): the
// case-control estimate b_cc shrunk towards the case-only one b_co,
//   b_eb = b_cc - K·(b_cc - b_co),   K = v_cc/((b_cc - b_co)² + v_cc),
// v_cc the estimated variance of b_cc, over the delta method's standard error with
// cov(b_cc, b_co) = var(b_co) (exact for a binary genotype and exposure, whose case-control
// estimate is the case-only one less the controls' association, and the limit under
// independence): var(b_eb) = a²·v_cc + (1 - a²)·v_co, a = 1 - K + 2·d²·K²/v_cc.
//
// Its distribution at the design: the estimates, their estimated variances and the scan's
// screening statistics are jointly normal to first order (the influences of
// solve/scan_design.h), but the statistic is no smooth function of them near b_cc = b_co,
// where K moves by O(1) as sqrt(N)·(b_cc - b_co) does: with genotype and exposure
// independent the shrinkage never settles, and the statistic is a mixture of normals. So
// D = sqrt(N)·(b_cc - b_co) is integrated over, and given D the statistic is linear, to
// first order, in the rest: sqrt(N)·b_cc less K·D over sqrt(W), less the estimate's share
// of the variances' moves (fixed alternative; the local approximation holds them at their
// limits and takes M&C's covariance). The integral over D is the trapezoidal rule, whose
// error falls as exp(-2·pi·d/h) for an integrand analytic in a strip of half-width d
// (Trefethen and Weideman, SIAM Review 56, 2014): K's poles lie at ±i·sqrt(v_cc), W's
// zeros near |D| = sqrt(r·v_cc/6), r = sqrt(v_co/(v_cc - v_co)); h is a fifth of the
// nearer, in D's standard deviations, for an error near exp(-31).

#include "engine/test_power.h"
#include "solve/scan_design.h"
#include "solve/scan_power.h"

namespace gxeplan {

// The steps of the rule, at most (a strip narrower than this many standard deviations of
// D is a design whose two estimators nearly coincide).
inline constexpr int kMostEbNodes = 2000;

struct EbPower {
  bool computed = false;
  double power = 0.0;
  // The bias of b_eb at the total: its mean less the interaction's log ROR.
  double bias = 0.0;
};

// The power of the test (screened by screen at alpha_screen, or not: Screen::none) at the
// levels, for the tail, at total ntot.
EbPower eb_power(const ScanDesign& scan, double ntot, Approximation approximation, Screen screen,
                 double alpha_screen, Tail tail, const StepTwoLevels& levels);

}  // namespace gxeplan
