#pragma once
// The tests of the interaction and the rejection regions they count: the power of each
// from the variances (or the likelihood-ratio statistic) of one evaluation.

namespace gxeplan {

enum class TestKind {
  wald_null,  // the null model's variance in the critical value, the alternative's spread
  wald,       // the alternative's variance in both
  lrt,        // the expected likelihood-ratio test
  case_only,  // the slope of the exposure on the coded genotype among the cases
  score,      // the score test, the main effects refitted without the interaction
  joint,      // the 2-df test of the genotype's main effect and the interaction together
  eb,         // the empirical-Bayes shrinkage of the case-control estimate to the case-only
};

// The first step of a two-step genome-wide scan: the statistic a SNP must pass before its
// interaction is tested (solve/scan_power.h).
enum class Screen {
  none,         // every SNP tested
  marginal,     // the genotype's main effect over cases and controls
  correlation,  // the genotype-exposure association in cases and controls pooled
  chisq,        // the two together, their 2-df quadratic form
  cocktail,     // the stronger of the two
};

// How the power of a test is approximated: the statistic is taken as normal (for the
// joint test, its root along the alternative) with its mean at the alternative and
enum class Approximation {
  fixed,  // its own first-order standard deviation at that alternative (the delta method)
  local,  // a standard deviation of 1, as under alternatives close to the null
};

enum class Tail {
  upper,  // reject for a large estimate: detects ROR > 1
  lower,  // reject for a small one: detects ROR < 1
  both,   // either: a two-sided test at the same level
};

// The power of a test whose statistic is normal with mean m and standard deviation s
// under the alternative and rejects beyond the critical value c: P(S > c) for the upper
// tail, P(S < -c) for the lower one, their sum (upper first) for both. The Wald test with
// the null variance at the upper tail is the calculator's: c = sqrt(varint0)·zalpha,
// m = betaint, s = sqrt(varint1) give its zpow = (c - m)/s, and its power, bit for bit.
double tail_power(Tail tail, double c, double m, double s);

// The size of the test at the two-sided level alpha: alpha/2 for one tail, alpha for both.
double test_size(Tail tail, double alpha);

}  // namespace gxeplan
