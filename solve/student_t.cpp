// Student's t tails by Gauss-Hermite rules in the Wilson-Hilferty variable, or Boost.Math's
// (see the header).
//
// With y = (W/nu)^(1/3) = m + sd·u, m = 1 - 2/(9nu) and sd² = 2/(9nu), the chi-square's
// density of W = nu·y³ carried to u is, up to a constant, exp((nu/2)·(log(1 + t) - t))/y
// times the normal density of u, t = y³ - 1; so E[f(S)] is the rule's sum over its nodes
// u_i of w_i·f(y_i^(3/2)) times those factors, normalised by their own sum, which takes the
// place of the constant (a gamma function) and absorbs the rule's error in the total. t is
// formed from d = y - 1 as d·(3 + d·(3 + d)), exact to a few ulps where y is near 1, and
// log(1 + t) - t with no cancellation (log1p_minus): the weight's logarithm, which is of the
// size of u²/2, then carries an error of a few ulps of that and not of nu·t.
//
// The rules' reach: the integrand's scale in u is about sqrt(2nu)/c (the normal tail's
// width over the spread of c·S), so a rule of n nodes holds for c up to a share of
// sqrt(2nu), and the nodes needed grow as nu falls. The reaches below are the largest at
// which the tests find the tails within 1e-14 of Boost's (8 nodes from 1000 degrees of
// freedom: 3e-16 at 0.16, 1e-12 at 0.30; 16 nodes from 100: 2e-15 at 0.55; 48 nodes from
// 30: 6e-16 at 1.4).

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "solve/student_t.h"

#include <cmath>
#include <exception>
#include <limits>
#include <numbers>

#include "sim/boost_math.h"
#include "sim/precise_normal.h"

namespace gxeplan {
namespace {

using Node = HermiteNode;

// Boost's distributions in double arithmetic (sim/boost_math.h says why).
using StudentsT = boost::math::students_t_distribution<double, InDouble>;
using NoncentralT = boost::math::non_central_t_distribution<double, InDouble>;

// clang-format off
// The probabilists' Gauss-Hermite rules of 8, 16 and 48 nodes, the nodes above 0 from the
// largest, at 20 significant digits from tools/hermite_rule_reference.py.
constexpr Node kRule8[4] = {
    {4.1445471861258943321, 1.1261453837536777039e-4},
    {2.8024858612875416991, 9.6352201207882671869e-3},
    {1.6365190424351079992, 1.1723990766175901512e-1},
    {0.53907981135137510807, 3.7301225767907734993e-1},
};
constexpr Node kRule16[8] = {
    {6.6308781983931284802, 1.4978147231618397325e-10},
    {5.4722257059493430884, 1.3094732162868227394e-7},
    {4.4929553025200112427, 1.530003216248727197e-5},
    {3.6008736241715482882, 5.2598492657390924383e-4},
    {2.7602450476307016168, 7.2669376011847333662e-3},
    {1.9519803457163334645, 4.7284752354014028806e-2},
    {1.1638291005549647742, 1.5833837275094961773e-1},
    {0.38676060450055734772, 2.8656852123801212258e-1},
};
constexpr Node kRule48[24] = {
    {12.693012315439578619, 4.4771554738758703367e-36},
    {11.75317846161661655, 3.3764561431353731849e-31},
    {10.973300958513552299, 2.079058971418662697e-27},
    {10.27574158173351791, 3.1394766447992078424e-24},
    {9.6308856869490599666, 1.798854916237309358e-21},
    {9.0234802804176512572, 4.9254651096989571526e-19},
    {8.4443713225234490325, 7.4199935980647180142e-17},
    {7.8875173165003657308, 6.7566772746571167232e-15},
    {7.3486605659089134159, 3.975805958471490283e-13},
    {6.8246513207459789233, 1.5883609812463567292e-11},
    {6.3130699149054990322, 4.474287153436374991e-10},
    {5.8119999877025306408, 9.154055746313820344e-9},
    {5.3198846204190855885, 1.3927916895599596459e-7},
    {4.8354308858789560246, 1.6063936955426133355e-6},
    {4.3575441087902914394, 1.4266092324246813974e-5},
    {3.8852811172483914356, 9.8818049176113387365e-5},
    {3.4178160486847761347, 5.3958658462718844625e-4},
    {2.9544146888801193518, 2.3430821117604015733e-3},
    {2.4944147430400234149, 8.1496968553519282305e-3},
    {2.0372103032590330197, 2.2838212100091340542e-2},
    {1.5822393196749639645, 5.1805183549560263765e-2},
    {1.1289732315096481443, 9.5463400561429267951e-2},
    {0.67690814220634741736, 1.4328245699317617574e-1},
    {0.22555707298016331275, 1.754635418118660915e-1},
};
// clang-format on

// The shares of sqrt(2nu) that c may reach under each rule (see the top of the file).
constexpr double kReach8 = 0.16;
// The fewest degrees of freedom for 8 nodes: below, the chi-square's skewness (of the order
// of 1/sqrt(nu) in the Wilson-Hilferty variable) leaves 5e-13 at 100.
constexpr double kRule8Degrees = 1000.0;
// 16 nodes from 100 degrees of freedom; 48 from 30 (kRuleDegrees), within 1e-15 up to
// the reach below (9e-15 at 1.5 and 30 degrees, 7e-13 at 1.65 and 35).
constexpr double kRule16Degrees = 100.0;
constexpr double kReach48 = 1.4;
constexpr double kReach16 = 0.55;
// Below this |t|, log(1 + t) - t by its series in q = t/(2 + t); above, directly, where its
// error of a few ulps of t is far below the weight's own.
constexpr double kSeriesBelow = 0.1;
// Newton's steps for the quantile: from the guess, two or three reach the last ulps.
constexpr int kMostSteps = 20;

// Boost's erfc in double (its rational approximations and std::exp alone), where the C
// libraries' erfc round apart: glibc's and the page's musl differ in the last bits.
double upper_normal(double x) { return precise_upper_normal(x); }

// log(1 + t) - t = -2·(q² + 2q³/3 + q⁴ + 4q⁵/5 + ...), q = t/(2 + t): the terms q^j times
// 1 (j even) or (j - 1)/j (j odd), of one sign for q > 0 and dominated by q² for q < 0.
// |q| < 0.053 below kSeriesBelow: at most 14 terms reach 1e-17 of the sum, fewer for the
// smaller |t| of many degrees of freedom (the loop stops at a term below it).
double log1p_minus(double t) {
  if (std::fabs(t) >= kSeriesBelow) return log1p_of(t) - t;
  const double q = t / (2.0 + t);
  const double first = q * q;
  double sum = first;
  double power = first * q;
  for (int j = 3; j <= 15 && std::fabs(power) > 1e-17 * first; ++j) {
    sum += (j % 2 == 0 ? 1.0 : (j - 1.0) / j) * power;
    power *= q;
  }
  return -2.0 * sum;
}

}  // namespace

const HermiteNode* hermite16() { return kRule16; }

// Kahan's log1p (Goldberg, "What every computer scientist should know about floating-point
// arithmetic", ACM Computing Surveys 23, 1991, theorem 4): with u = 1 + x rounded, x·log(u)/
// (u - 1) is within a few ulps of log(1 + x), since the quotient corrects the rounding of u.
double log1p_of(double x) {
  const double u = 1.0 + x;
  if (u == 1.0) return x;
  return x * std::log(u) / (u - 1.0);
}

double t_quantile_guess(double nu, double z) {
  const double z2 = z * z;
  const double g1 = (z2 + 1.0) * z / 4.0;
  const double g2 = ((5.0 * z2 + 16.0) * z2 + 3.0) * z / 96.0;
  const double g3 = (((3.0 * z2 + 19.0) * z2 + 17.0) * z2 - 15.0) * z / 384.0;
  const double g4 =
      ((((79.0 * z2 + 776.0) * z2 + 1482.0) * z2 - 1920.0) * z2 - 945.0) * z / 92160.0;
  return z + (g1 + (g2 + (g3 + g4 / nu) / nu) / nu) / nu;
}

StudentT::StudentT(double nu, double c_most) : nu_(nu) {
  if (!(nu >= kRuleDegrees)) return;
  const double scale = std::sqrt(2.0 * nu);
  const Node* rule = nullptr;
  int half = 0;
  if (nu >= kRule8Degrees && c_most <= kReach8 * scale) {
    rule = kRule8;
    half = 4;
    largest_ = kReach8 * scale;
  } else if (nu >= kRule16Degrees && c_most <= kReach16 * scale) {
    rule = kRule16;
    half = 8;
    largest_ = kReach16 * scale;
  } else if (c_most <= kReach48 * scale) {
    rule = kRule48;
    half = 24;
    largest_ = kReach48 * scale;
  } else {
    return;
  }
  const double v = 2.0 / (9.0 * nu);
  const double sd = std::sqrt(v);
  double total = 0.0;
  int n = 0;
  for (int side = -1; side <= 1; side += 2) {
    for (int i = 0; i < half; ++i) {
      const double u = side * rule[i].u;
      const double d = sd * u - v;  // y - 1
      const double y = 1.0 + d;
      // A node of the 48 at few degrees of freedom can fall below y = 0, where the
      // chi-square has no density; its weight is below 1e-30.
      if (!(y > 0.0)) continue;
      const double t = d * (3.0 + d * (3.0 + d));  // y³ - 1
      const double weight = rule[i].w * std::exp(0.5 * nu * log1p_minus(t) + 0.5 * u * u) / y;
      s_[n] = std::sqrt(1.0 + t);
      w_[n] = weight;
      total += weight;
      ++n;
    }
  }
  for (int i = 0; i < n; ++i) w_[i] /= total;
  nodes_ = std::isfinite(total) && total > 0.0 ? n : 0;
}

bool StudentT::covers(double c) const { return nodes_ > 0 && c <= largest_; }

// Q(x) < phi(x)/x for x > 0 (Gordon's inequality, Ann. Math. Statist. 12, 1941).
bool StudentT::negligible(double delta, double c, double beside) const {
  if (!covers(c) || !(beside > 0.0)) return false;
  double smallest = s_[0];
  for (int i = 1; i < nodes_; ++i) smallest = std::fmin(smallest, s_[i]);
  const double x = c * smallest - delta;
  if (!(x > 1.0)) return false;
  const double bound = std::exp(-0.5 * x * x) / (x * std::sqrt(2.0 * std::numbers::pi));
  return bound < 0x1p-60 * beside;
}

double StudentT::upper(double delta, double c) const {
  if (covers(c)) {
    double sum = 0.0;
    for (int i = 0; i < nodes_; ++i) sum += w_[i] * upper_normal(c * s_[i] - delta);
    return sum;
  }
  try {
    if (delta == 0.0) return boost::math::cdf(boost::math::complement(StudentsT(nu_), c));
    return boost::math::cdf(boost::math::complement(NoncentralT(nu_, delta), c));
  } catch (const std::exception&) {
    return std::nan("");
  }
}

// Newton's method on log P(T > c) - log(size), whose slope -E[S·phi(c·S)]/P(T > c) the
// rule gives with the tail; from the Cornish-Fisher guess.
bool StudentT::quantile(double size, double z, double& c) const {
  const auto by_boost = [&] {
    try {
      c = boost::math::quantile(boost::math::complement(StudentsT(nu_), size));
    } catch (const std::exception&) {
      return false;
    }
    return std::isfinite(c);
  };
  const double guess = t_quantile_guess(nu_, z);
  if (!covers(guess)) return by_boost();
  const double target = std::log(size);
  double x = guess;
  for (int step = 0; step < kMostSteps; ++step) {
    double tail = 0.0;
    double slope = 0.0;
    for (int i = 0; i < nodes_; ++i) {
      const double at = x * s_[i];
      tail += w_[i] * upper_normal(at);
      slope += w_[i] * s_[i] * std::exp(-0.5 * at * at);
    }
    slope /= std::sqrt(2.0 * std::numbers::pi);
    if (!(tail > 0.0 && slope > 0.0)) return by_boost();
    const double move = (std::log(tail) - target) * tail / slope;
    x += move;
    if (std::fabs(move) <= 4.0 * std::numeric_limits<double>::epsilon() * x) break;
  }
  if (!(std::isfinite(x) && covers(x))) return by_boost();
  c = x;
  return true;
}

}  // namespace gxeplan
