#pragma once
// The power of a genome-wide scan for the SNP that interacts: the probability that it
// passes the screening of step 1 and that step 2 rejects its test of the interaction,
// from the joint normal distribution of its statistics at the design's expected data
// (engine/design/screening.h) and the number of SNPs that pass with it.
//
// Of M SNPs, the M - 1 without any effect pass a screening at its level alpha1, each
// independently (SNPs in linkage equilibrium), so that m = 1 + Binomial(M - 1, alpha1)
// pass with the causal one, and step 2 tests each at alpha/m: Bonferroni over the SNPs
// that pass, which keeps the family-wise level alpha wherever the screening is
// independent of the test of a null SNP (Dai, Kooperberg, LeBlanc and Prentice,
// Biometrika 99, 2012). The power is the average over m (solve/binomial_quadrature.h) of
// P(pass, reject at alpha/m); without screening, the test at alpha/M.
//
// The screenings, at level alpha1 under the null:
//  - marginal, correlation: the statistic beyond the two-sided alpha1 point of N(0, 1);
//  - chisq: the two statistics' quadratic form (zm² - 2ρ·zm·zc + zc²)/(1 - ρ²) beyond the
//    upper alpha1 point of the chi-square with 2 degrees of freedom, -2·log(alpha1), ρ
//    their correlation for a SNP without any effect (engine/design/screening.h): the
//    chi-square it is under the null, where the plain sum of squares is not (a null SNP
//    would pass at 1.13·alpha1 for ρ = 0.09, 2.6·alpha1 for ρ = 0.3 at alpha1 = 1e-4, and
//    step 2's levels would not hold). The form is the squared length of (zm, (zc -
//    ρ·zm)/sqrt(1 - ρ²)), whose disk the power takes;
//  - cocktail: the stronger of the two beyond the two-sided point of 1 - sqrt(1 - alpha1),
//    so that a null SNP passes at alpha1; one that passes on the marginal statistic is
//    tested by the row's test, one that passes on the correlation alone by the case-
//    control test (Hsu et al., Genet Epidemiol 36, 2012).
//
// Method: given the test's statistic Y = t the screening statistics are normal again
// (their regression on Y), so that the power is Σ w_i ∫ φ_Y(t)·P(pass | t) dt over Y's
// rejection region at the i-th level: one integral over t with the levels' critical
// values as breakpoints, by Gauss-Legendre on panels of at most 2 standard deviations of
// Y out to 9 (beyond which φ leaves 1e-19), 10 nodes each (7 on panels under half a
// standard deviation). P(pass | t) is closed for one statistic; for two (chisq, cocktail)
// it is a bivariate normal rectangle (engine/bivariate_normal.h) or the probability of
// a disk, interpolated in t by Chebyshev's polynomials on as many nodes as the
// conditional mean's travel needs. The disk: in the eigenvectors of the conditional
// covariance, P(λ1(u1 + b1)² + λ2(u2 + b2)² ≤ c) is one integral over u1 of φ(u1) times
// the normal probability of u2's chord, taken in the angle θ of √c·sinθ = √λ1·u1 + b1,
// where the chord √c·cosθ is smooth, by Gauss-Legendre on panels of 2 standard deviations
// of u1. Accuracy about 1e-12 (tests/solve/scan_power_test.cpp).

#include <memory>
#include <vector>

#include "engine/test_power.h"

namespace gxeplan {

// The places of the statistics of a scan's normal vector.
enum ScanPlace {
  kMarginalPlace,
  kCorrelationPlace,
  kTestPlace,         // the row's test
  kCaseControlPlace,  // the cocktail's test of correlation passers, when not the row's
  kScanPlaces,
};

// The statistics of the causal SNP at one total sample size: their means, their
// covariance, and for each test the factor of its critical value (the test rejects its
// upper tail at level a beyond scale·z, z the upper a/2 point of N(0, 1); scale is 1 but
// for the calculator's formula, whose critical value takes the null's variance).
struct ScanGaussian {
  double mean[kScanPlaces] = {};
  double cov[kScanPlaces][kScanPlaces] = {};
  double scale[kScanPlaces] = {1.0, 1.0, 1.0, 1.0};
  // The cocktail tests its correlation passers by kCaseControlPlace, not kTestPlace.
  bool separate_case_control = false;
  // The screening statistics' correlation for a SNP without any effect, which the chisq
  // screening's quadratic form takes.
  double null_correlation = 0.0;
};

// Step 2's levels over the number of SNPs that pass: weights, and the critical value z of
// each level alpha/m.
struct StepTwoLevels {
  std::vector<double> weights;
  std::vector<double> critical;
};

// The levels of a scan of snps SNPs (alpha/snps without screening, one level). False
// when a critical value is not finite.
bool step_two_levels(double alpha, double snps, Screen screen, double alpha_screen,
                     StepTwoLevels& levels);
// The same levels as this thread formed them last for these values, shared; nullptr when
// a critical value is not finite.
std::shared_ptr<const StepTwoLevels> kept_step_two_levels(double alpha, double snps, Screen screen,
                                                          double alpha_screen);

// P(pass, reject) for the tail, averaged over the levels; without screening the test's
// own power at them. Not a number when a variance is not positive.
double scan_power(Screen screen, double alpha_screen, Tail tail, const ScanGaussian& g,
                  const StepTwoLevels& levels);

// The probability that the screening passes, whatever step 2 does.
double screen_pass(Screen screen, double alpha_screen, const ScanGaussian& g);

}  // namespace gxeplan
