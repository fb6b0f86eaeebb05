#!/usr/bin/env python3
"""Reference values of the non-central chi-square's upper tail with 2 degrees of freedom,
P(chi²_2(lambda) > c), for the tests of joint_local_power (tests/solve/joint_power_test.cpp).

The tail is one minus the integral of the density from 0 to c, the density being
exp(-(x + lambda)/2)·I0(sqrt(lambda·x))/2 (the Bessel function's form, not the Poisson
mixture the C++ sums), integrated by mpmath's tanh-sinh rule at 40 digits. Each c is the
double -2·log(alpha), as the C++ computes it, taken exactly; values are printed with 17
significant digits.

Run: python3 tools/noncentral_chi_square_reference.py
"""

import math

import mpmath

mpmath.mp.dps = 40

LEVELS = [0.2, 0.05, 1e-3, 5e-8]
NON_CENTRALITIES = [0.0, 0.01, 0.5, 2.0, 8.0, 20.0, 50.0, 150.0]


def upper_tail(lam, c):
    lam = mpmath.mpf(lam)
    c = mpmath.mpf(c)
    density = lambda x: mpmath.exp(-(x + lam) / 2) * mpmath.besseli(0, mpmath.sqrt(lam * x)) / 2
    return 1 - mpmath.quad(density, [0, c / 4, c / 2, c])


def main():
    for alpha in LEVELS:
        c = -2.0 * math.log(alpha)
        for lam in NON_CENTRALITIES:
            tail = upper_tail(lam, c)
            print(f"      {{{alpha!r}, {lam!r}, {mpmath.nstr(tail, 17, min_fixed=-1, max_fixed=0)}}},")


if __name__ == "__main__":
    main()
