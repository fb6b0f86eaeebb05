#pragma once
// The power of the tests of a quantitative trait's interaction (engine/design/linear_model.h)
// in n subjects, from the exact distributions of the least-squares statistics.
//
// Given the sample's covariates, the t statistic of beta_ge is non-central t with nu = n - 4
// degrees of freedom and non-centrality delta = beta_ge·sqrt(n·Î)/sigma, Î the sample's
// information; the F statistic of the likelihood-ratio test is its square (the test is the
// t test, one-sided by the sign of the estimate); the score test's statistic n·F/(nu + F)
// is a monotone function of it; the joint F statistic of beta_g and beta_ge is non-central F
// with 2 and nu degrees of freedom and non-centrality n·q̂/sigma².
//
// The approximation says what is random. local: the sample's covariates are taken as the
// population's, Î = I: the power is the non-central t's (F's) at the expected design,
// exactly. fixed: the covariates are drawn with the study, as they are from a population,
// so that delta moves with Î; to first order sqrt(Î) is normal about sqrt(I) with variance
// Var(g²)/(4·I·n), and delta normal about delta0 = beta_ge·sqrt(n·I)/sigma with standard
// deviation s = |beta_ge|/sigma·sqrt(Var(g²)/(4·I)), the same at every n. As T = (Z +
// delta)/S with Z and S independent of the covariates, Z + delta is then normal with
// variance 1 + s², and T/k with k = sqrt(1 + s²) is non-central t with non-centrality
// delta0/k: P(T > c) = P(T_{nu, delta0/k} > c/k), one evaluation of the t's tail. The joint
// test's root sqrt(n·q̂)/sigma is likewise normal with standard deviation s_r = sqrt(Var(r²))
// /(2·sigma·sqrt(q)), and the power is the non-central F's averaged over it (a 16-node
// Gauss-Hermite rule over the root; the F depends on it through its square). At beta_ge = 0
// (and beta_g = 0 for the joint test) s = 0: the size is exact under either.

#include "engine/design/linear_model.h"
#include "engine/test_power.h"

namespace gxeplan {

struct LinearEvaluation {
  const LinearModel& model;
  const LinearInformation& interaction;  // I and Var(g²)
  const LinearInformation& joint;        // q and Var(r²) at the model's effects
  double n;                              // subjects, at least 5
  double zalpha;                         // the standard normal's upper alpha/2 quantile
  double alpha;                          // the two-sided level
  Tail tail;
  Approximation approximation;
};

// The t test of beta_ge (wald) and the F test of the model without the interaction (lrt):
// each tail beyond the upper alpha/2 quantile of the t with nu degrees of freedom.
bool linear_t_power(const LinearEvaluation& e, double& power);

// The score test U/sqrt(V̂) with the residual variance of the model without the interaction,
// referred to the standard normal: sqrt(n·F/(nu + F)) > zalpha, that is |t| > zalpha·
// sqrt(nu/(n - zalpha²)); it never rejects when n <= zalpha².
bool linear_score_power(const LinearEvaluation& e, double& power);

// The F test of beta_g and beta_ge together, of size alpha: beyond the upper alpha quantile
// of the F with 2 and nu degrees of freedom, (nu/2)·(alpha^(-2/nu) - 1).
bool linear_joint_power(const LinearEvaluation& e, double& power);

// The joint test's critical value; false when it is not finite.
bool linear_joint_critical_value(double nu, double alpha, double& critical);

}  // namespace gxeplan
