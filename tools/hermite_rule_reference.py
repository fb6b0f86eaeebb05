#!/usr/bin/env python3
"""The Gauss-Hermite rules of the t distribution's tails (solve/student_t.cpp): the nodes
and weights of the n-point Gauss rule for the standard normal density,

    integral f(u) phi(u) du  ~  sum_i w_i f(u_i),   phi(u) = exp(-u^2/2) / sqrt(2 pi),

exact for every polynomial f of degree below 2n. The nodes are the roots of the
probabilists' Hermite polynomial He_n (He_0 = 1, He_1 = u, He_(k+1) = u He_k - k He_(k-1)),
found as the eigenvalues of its Jacobi matrix and polished by Newton's method at 60
significant digits (mpmath), and the weights are n! / (n^2 He_(n-1)(u_i)^2), which add up
to 1.

The script checks, at the same precision, that the weights add up to 1 and that the rule
gives the normal density's moments E u^(2j) = (2j - 1)!! for every j below n, and stops
otherwise. It prints the nodes above 0 and their weights (the rule is symmetric) at 20
significant digits, so that each C++ literal rounds to the double nearest the true value.

Run: /usr/bin/python3 tools/hermite_rule_reference.py
"""

import mpmath

mpmath.mp.dps = 60


def hermite(n, u):
    """He_n(u) and He_(n-1)(u) by the three-term recurrence."""
    previous, current = mpmath.mpf(1), u
    if n == 0:
        return previous, mpmath.mpf(0)
    for k in range(1, n):
        previous, current = current, u * current - k * previous
    return current, previous


def rule(n):
    # The eigenvalues of the Jacobi matrix of He (zero diagonal, sqrt(k) beside it) are
    # the roots (Golub and Welsch, Math. Comp. 23, 1969); each is then polished by
    # Newton's method on He_n itself.
    jacobi = mpmath.zeros(n, n)
    for k in range(1, n):
        jacobi[k, k - 1] = jacobi[k - 1, k] = mpmath.sqrt(k)
    roots, _ = mpmath.eigsy(jacobi)
    nodes = []
    for i in range(n):
        u = roots[i]
        for _ in range(50):
            value, below = hermite(n, u)
            step = value / (n * below)  # He_n' = n He_(n-1)
            u -= step
            if abs(step) < mpmath.mpf(10) ** -55:
                break
        nodes.append(u)
    nodes.sort()
    for a, b in zip(nodes, nodes[1:]):
        if not b - a > mpmath.mpf(10) ** -10:
            raise SystemExit(f"rule {n}: two nodes meet at {a}")
    weights = [mpmath.factorial(n) / (n * n * hermite(n, u)[1] ** 2) for u in nodes]
    return nodes, weights


def check(n, nodes, weights):
    if abs(sum(weights) - 1) > mpmath.mpf(10) ** -50:
        raise SystemExit(f"rule {n}: the weights add up to {sum(weights)}")
    for j in range(n):
        moment = sum(w * u ** (2 * j) for u, w in zip(nodes, weights))
        exact = mpmath.fac2(2 * j - 1) if j > 0 else 1
        if abs(moment - exact) > mpmath.mpf(10) ** -45 * exact:
            raise SystemExit(f"rule {n}: moment {2 * j} is {moment}, not {exact}")


def main():
    for n in (8, 16, 48):
        nodes, weights = rule(n)
        check(n, nodes, weights)
        print(f"// {n} nodes: the nodes above 0, from the largest, and their weights")
        for u, w in zip(reversed(nodes), reversed(weights)):
            if u > 0:
                print(f"    {{{mpmath.nstr(u, 20, min_fixed=-5, max_fixed=5)}, "
                      f"{mpmath.nstr(w, 20, min_fixed=-30, max_fixed=-30)}}},")


if __name__ == "__main__":
    main()
