#!/usr/bin/env python3
"""Reference values of the standard normal upper tail Q(z) = P(Z > z) for the tests of
cumnorm (tests/engine/normal_tail_test.cpp), and the density at the same points.

Each z is a double, taken exactly (mpmath converts a float without rounding), and Q(z)
and the density are computed with 50 significant digits, then printed with 17 so that
the C++ literal is the double nearest to the true value.

Run: python3 tools/normal_tail_reference.py
"""

import mpmath

mpmath.mp.dps = 50

# Exactly representable points across both branches of the routine, the two points next
# to the cut-off 7.071 on either side, the critical value of the power test, and 37.
POINTS = [
    0.0, 0.25, 0.5, 1.0, 1.5, 1.959963984540055, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 7.0,
    7.0703125, 7.071, 7.25, 8.0, 10.0, 15.0, 20.0, 30.0, 37.0,
]


def upper_tail(z):
    return mpmath.erfc(z / mpmath.sqrt(2)) / 2


def density(z):
    return mpmath.exp(-z * z / 2) / mpmath.sqrt(2 * mpmath.pi)


for p in POINTS:
    z = mpmath.mpf(p)
    print("    {%r, %s, %s}," % (p, mpmath.nstr(upper_tail(z), 17, min_fixed=0, max_fixed=0),
                               mpmath.nstr(density(z), 17, min_fixed=0, max_fixed=0)))
