#!/usr/bin/env python3
"""Tails of the non-central t distribution at 40 significant digits, for the points where
the Gauss-Hermite rules of solve/student_t.cpp and Boost.Math's series disagree most
(tests/solve/student_t_test.cpp cites them):

    P(T > c) = E[Q(c S - delta)],   S^2 = W / nu,  W chi-square with nu degrees of freedom,

Q the standard normal's upper tail, integrated by mpmath's tanh-sinh quadrature over the
variable y = (W / nu)^(1/3) on a fine partition of +-40 standard deviations of it about its
mean (above y = 0), with the chi-square's density in logarithms (mpmath.loggamma).

Run: /usr/bin/python3 tools/student_t_reference.py
"""

import mpmath

mpmath.mp.dps = 40


def upper(nu, delta, c):
    nu, delta, c = mpmath.mpf(nu), mpmath.mpf(delta), mpmath.mpf(c)
    k = nu / 2
    m = 1 - 2 / (9 * nu)
    sd = mpmath.sqrt(2 / (9 * nu))

    def integrand(u):
        y = m + sd * u
        w = nu * y ** 3
        log_density = (k - 1) * mpmath.log(w) - w / 2 - k * mpmath.log(2) - mpmath.loggamma(k)
        tail = mpmath.erfc((c * mpmath.sqrt(y ** 3) - delta) / mpmath.sqrt(2)) / 2
        return mpmath.exp(log_density) * 3 * nu * y ** 2 * sd * tail

    # y > 0: below 40 standard deviations, where few degrees of freedom put y = 0.
    lowest = max(mpmath.mpf(-40), -m / sd)
    points = [lowest] + [u for u in (-20, -10, -5, 0, 5, 10, 20, 40) if u > lowest]
    return mpmath.quad(integrand, points)


POINTS = [
    (1e7, 3, "3.2905277044652226"),
    (1e5, 5, "4.0"),
    (200, 4, "3.0"),
]


def main():
    for nu, delta, c in POINTS:
        print(f"nu {nu:g}, delta {delta}, c {c}: {mpmath.nstr(upper(nu, delta, c), 20)}")


if __name__ == "__main__":
    main()
