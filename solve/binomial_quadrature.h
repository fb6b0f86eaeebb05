#pragma once
// Gauss quadrature for the binomial distribution: nodes and weights such that the sum of
// the weights times f at the nodes is E f(K), K ~ Binomial(n, p), exactly for every
// polynomial f of degree below twice the number of nodes. A scan's step-2 level is alpha
// over the number of SNPs that pass its screening, and its power is an expectation over
// that number, a smooth function of it, which a dozen nodes average to 1e-12 where a sum
// over the binomial's support would take thousands of terms at a million SNPs.
//
// Method: Golub and Welsch, "Calculation of Gauss quadrature rules", Math. Comp. 23 (1969)
// 221-230: the nodes are the eigenvalues of the Jacobi matrix of the monic polynomials
// orthogonal for the distribution (here Krawtchouk's, whose three-term recurrence has
// diagonal p(n - k) + k(1 - p) and off-diagonal squares k(1 - p)·p(n - k + 1), Koekoek and
// Swarttouw's tables), the weights the squared first components of its normalised
// eigenvectors. The matrix is taken about the mean np in units of the standard deviation,
// where its entries are k(1 - 2p)/sd and sqrt(k(n - k + 1)/n), free of cancellation; its
// eigenvalues by the implicit QL method with Wilkinson's shift, carrying only the first row
// of the eigenvectors (tql2 of EISPACK, after Bowdler, Martin, Reinsch and Wilkinson, Numer.
// Math. 11, 1968).

#include <cstdint>
#include <vector>

namespace gxeplan {

// The nodes of a scan's average over the SNPs that pass, by the mean number np of null
// SNPs passing: the smooth function of the number passing a power is converges slowest
// at means of 5 to 20 (its logarithm's singularity at -1 lies close to the mass there),
// where 24 nodes reach 1e-11 (a relative 3e-10); far fewer reach 1e-12 elsewhere (tests/solve/
// binomial_quadrature_test.cpp measures each regime against the sum over the support).
int binomial_points(double mean);

struct BinomialQuadrature {
  std::vector<double> nodes;  // ascending, in [0, n]
  std::vector<double> weights;
};

// The rule of min(points, n + 1) nodes for Binomial(n, p), 0 <= n <= 2^53 and 0 <= p <= 1;
// the degenerate distributions (n = 0, p = 0, p = 1) take one node of weight 1. False when
// the eigenvalues are not found (never for valid arguments, within 30 iterations each).
bool binomial_quadrature(std::int64_t n, double p, int points, BinomialQuadrature& rule);

}  // namespace gxeplan
