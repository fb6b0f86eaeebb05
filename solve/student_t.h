#pragma once
// The tails of Student's t distribution, central and non-central, as the power of the t test
// of a linear model needs them: T = (Z + delta)/S with Z standard normal and S² = W/nu, W
// chi-square with nu degrees of freedom independent of Z, so that
//
//   P(T > c) = E[Q(c·S - delta)],   Q the upper tail of the standard normal,
//
// and P(T < -c) = P(-T > c) is the same with -delta.
//
// Below kRuleDegrees degrees of freedom, and beyond the critical values a rule is accurate
// for, the tails are Boost.Math's (students_t and non_central_t, Benton and Krishnamoorthy's
// series, CSDA 43, 2003). Otherwise the expectation over S is a Gauss-Hermite rule in the
// variable of Wilson and Hilferty (PNAS 17, 1931): (W/nu)^(1/3) is nearly normal, mean 1 -
// 2/(9nu) and variance 2/(9nu), so that the chi-square's density over the normal's is a
// slowly varying, entire function and 8, 16 or 48 nodes give the integral to within 1e-14
// (tools/hermite_rule_reference.py writes the rules; the tests compare the tails with
// Boost's over degrees of freedom from 30 to 1e7, levels to 1e-12 and non-centralities to
// 20). A tail is then a sum of 8 to 48 complementary error functions, some ten times faster
// than the series, and in double arithmetic and the standard library's erfc, exp and log1p
// alone, so that the page's WebAssembly gives the same bits.

namespace gxeplan {

// The fewest degrees of freedom for a rule.
inline constexpr double kRuleDegrees = 30.0;

class StudentT {
 public:
  // The distribution of nu >= 1 degrees of freedom (its tails taken beyond critical values
  // up to c_most, which chooses the rule).
  StudentT(double nu, double c_most);

  // P(T > c) for the non-central t of non-centrality delta, c >= 0; NaN when Boost cannot
  // evaluate it.
  double upper(double delta, double c) const;

  // Whether P(T > c) is too small to change a sum with beside, a probability: below
  // 2^-60·beside by its bound Q(c·s_min - delta), s_min the rule's smallest node of S, so
  // that the sum is beside to the last bit. False where Boost gives the tail.
  bool negligible(double delta, double c, double beside) const;

  // The upper size quantile c of the central t, P(T > c) = size, for 0 < size < 1/2 and
  // z the standard normal's upper size quantile; false when it is not finite.
  bool quantile(double size, double z, double& c) const;

  double degrees() const { return nu_; }

 private:
  bool covers(double c) const;

  double nu_ = 1.0;
  int nodes_ = 0;         // 0: Boost's tails
  double largest_ = 0.0;  // the largest c the rule is accurate for
  double s_[48] = {};
  double w_[48] = {};
};

// A node of a probabilists' Gauss-Hermite rule (for the standard normal density) and its
// weight: the rule of 16 nodes, those above 0 from the largest (the rule is symmetric).
struct HermiteNode {
  double u;
  double w;
};
const HermiteNode* hermite16();
inline constexpr int kHermite16Half = 8;

// log(1 + x), for x > -1, the same in every build: the C libraries' log1p round apart
// (glibc's and the page's musl), their log does not.
double log1p_of(double x);

// A first guess of the central t's upper quantile from the normal's, z: the Cornish-Fisher
// expansion of Fisher (1926) to the fourth power of 1/nu (Abramowitz and Stegun 26.7.5),
// within 3e-6 of it (relative) from 100 degrees of freedom at sizes down to 5e-13.
double t_quantile_guess(double nu, double z);

}  // namespace gxeplan
