#pragma once
// The power of the joint 2-df test of the genotype's main effect and the interaction
// (Kraft, Yen, Stram, Morrison and Gauderman, Human Heredity 63, 2007), from the expected
// deviance lambda between the alternative and the model of the intercept and the exposure
// alone, and its critical value.

namespace gxeplan {

// The upper alpha quantile of the chi-square distribution with 2 degrees of freedom (it
// is -2·log(alpha)): the joint test has size alpha. False when it is not finite.
bool joint_critical_value(double alpha, double& critical);

// Local alternatives: the deviance is non-central chi-square with 2 degrees of freedom
// and non-centrality lambda, P(chi²_2(lambda) > critical).
double joint_local_power(double lambda, double critical);

// A fixed alternative: the deviance taken as (s·Z1 + mu)² + Z2², Z1 and Z2 independent
// standard normal, mu = sqrt(lambda) and s the first-order standard deviation of the
// deviance's root (engine/design/fixed_alternative.h). The root moves along the
// alternative with that spread, which is the delta method's variance of the deviance,
// 4·lambda·s², to first order; across it the deviance keeps the chi-square(1) of the
// local theory. At s = 1 it is the non-central chi-square itself; at mu = 0 and s = 1
// the size.
double joint_fixed_power(double mu, double s, double critical);

}  // namespace gxeplan
