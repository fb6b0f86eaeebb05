#pragma once
// The random draws of the simulation: a uniform, a binomial, a standard normal and a
// multinomial, of our own rather than the standard library's distributions, whose draws
// the C++ standard does not fix and which differ between libstdc++, libc++ and MSVC. The
// generator is std::mt19937_64, whose output sequence the standard does fix, so one seed
// gives the same draws with every standard library and in every build. The draws take
// exp, log and log1p only into comparisons with uniforms: a library whose logs differ in
// the last bit changes a draw only when a uniform falls within a few units of the last
// place of a bound, which a run of any length in practice never meets. Nothing is kept
// between calls and nothing is shared (no std::lgamma, which sets glibc's global signgam):
// a thread drawing from its own generator needs no lock. Departures from the sources, and
// why, are at the top of samplers.cpp.

#include <cstdint>
#include <random>

namespace gxeplan {

// The largest number of trials of a binomial draw: every count up to 2^53 is exact in a
// double, as the multinomial's counts and the binomial's own arithmetic need.
inline constexpr std::int64_t kMaxBinomialTrials = std::int64_t{1} << 53;

// The uniform that one output of the generator gives: (k + 1/2)·2^-52 for k its top 52
// bits, the midpoints of a grid of 2^52 equal steps over (0, 1), every one exact. Never 0
// nor 1: the least value is 2^-53 and the largest 1 - 2^-53; and u and 1 - u are equally
// likely.
double uniform_from_bits(std::uint64_t bits);

// A uniform draw in the open interval (0, 1) from one output of rng.
double uniform(std::mt19937_64& rng);

// A draw from the binomial distribution of n trials with success probability p, for n from
// 0 to kMaxBinomialTrials and p in [0, 1]. 0 without a draw when n <= 0 or p <= 0 (or p is
// not a number), n without a draw when p >= 1. A larger n is a broken invariant.
// For p > 1/2 the draw is n less a draw at 1 - p. Below n·p = 10, inversion: BINV of
// Kachitvichyanukul and Schmeiser, "Binomial random variate generation", Comm. ACM 31
// (1988) 216-222, one uniform and n·p + 1 steps on average. From n·p = 10 on, BTRD of
// Hormann, "The generation of binomial random variates", J. Statist. Comput. Simul. 46
// (1993) 101-110: transformed rejection with a squeeze, about 1.2 uniforms whatever n,
// with his constants and his table of the Stirling correction. Exact in distribution up to
// the rounding of its bounds, about 1e-15 of their logs.
std::int64_t binomial(std::mt19937_64& rng, std::int64_t n, double p);

// A draw from the standard normal distribution: the ratio of uniforms of Kinderman and
// Monahan, "Computer generation of random variables using the ratio of uniform
// deviates", ACM TOMS 3 (1977) 257-260, with the quadratic bounds of Leva, "A fast normal
// random number generator", ACM TOMS 18 (1992) 449-453, and his constants (LevaBounds).
// Exact; 2.74 uniforms per value, a log for 1.2 percent of them. One value per call, none
// kept back.
double standard_normal(std::mt19937_64& rng);

// n subjects spread over cells by a run of binomials (the conditional method), each cell's
// count drawn given the subjects left and its weight's share of the remaining cells'
// weights, the last cell taking what is left, so the counts, written to out[0..cells-1],
// sum to n exactly. The weights need not add up to 1; every one must be finite and at
// least 0, and some positive. n from 0 to kMaxBinomialTrials.
void multinomial(const double* weights, int cells, std::int64_t n, std::mt19937_64& rng,
                 double* out);

// The part of log(k!) that Stirling's formula about k + 1 leaves out, fc(k) = log(k!) -
// log(sqrt(2·pi)) - (k + 1/2)·log(k + 1) + k + 1, for k >= 0: Hormann's table for k < 10,
// the Stirling series beyond, within 7e-15. The binomial sampler's correction term,
// declared here so that its table and series are tested.
double stirling_correction(std::int64_t k);

// The constants of Leva's quadratic bounds on the normal's ratio-of-uniforms region
// (standard_normal), declared here so that a test checks them against the exact region.
struct LevaBounds {
  // v is drawn uniform on (-kScale/2, kScale/2): 1.7156 is 2·sqrt(2/e) = 1.71552776...
  // rounded up, so that the rectangle covers the whole region.
  static constexpr double kScale = 1.7156;
  // Centre (kS, kT) and shape (kA, kB) of the two ellipses, and their levels: inside the
  // region where Q < kInner, outside where Q > kOuter.
  static constexpr double kS = 0.449871;
  static constexpr double kT = -0.386595;
  static constexpr double kA = 0.19600;
  static constexpr double kB = 0.25472;
  static constexpr double kInner = 0.27597;
  static constexpr double kOuter = 0.27846;

  // Q(u, v) = x² + y·(kA·y - kB·x), with x = u - kS and y = |v| - kT.
  static double quadratic(double u, double v);
};

}  // namespace gxeplan
