#!/usr/bin/env python3
"""Reference figures for a scan's statistics, by routes independent of the engine.

  scan_reference.py bvn        the bivariate normal orthant P(X > h, Y > k) with
                               correlation r, by mpmath's adaptive quadrature at 30
                               digits of the univariate form
                               ∫_h^∞ φ(x)·Φ̄((k - r·x)/sqrt(1 - r²)) dx
                               (tests/engine/bivariate_normal_test.cpp)
  scan_reference.py designs    each screening statistic and the interaction's tests at
                               the designs' expected data (tests/engine/screening_test.cpp)
  scan_reference.py nodes      Gauss-Legendre nodes and weights (numpy's leggauss) of the
                               orders the engine's tables hold

For the designs, with numpy and the fits of tools/fixed_alternative_reference.py: each
statistic as an analyst computes it from counts of cases y and controls c per cell,
  - marginal: the logistic model (1, x) fitted by Newton's method, b/sqrt((J^-1)_22);
  - correlation: the Poisson log-linear model of the pooled table of codings by levels
    (a coefficient per level and per coding, and b·x·z), b/sqrt((J^-1)_bb), or for a
    normal exposure the least-squares slope of z on x over all subjects;
  - wald: the interaction's Wald statistic of (1, x, z, x·z);
  - case-only: the same log-linear model (or least squares) on the cases' table;
and the estimates and variances of the case-control and case-only estimators, which the
empirical-Bayes estimator combines. Derivatives in each cell's cases and controls by the
complex step (every fit rerun in complex arithmetic), the means per subject, and the
covariances sum y·(dA - mA)(dB - mB) + sum c·(dA - mA)(dB - mB) at a total of one subject.
A design with a prevalence takes the frequencies as the population's: the controls' shares
are the population's times 1 - expit(a + eta), a giving the prevalence, found by
bisection, eta the log of the cases' tilt.
"""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fixed_alternative_reference as far  # noqa: E402

H = far.H


def bvn_table():
    import mpmath

    mpmath.mp.dps = 30

    def upper(h, k, r):
        if r in (1, -1):
            raise ValueError
        s = mpmath.sqrt(1 - mpmath.mpf(r) ** 2)
        f = lambda x: mpmath.npdf(x) * mpmath.ncdf(-(k - r * x) / s)  # noqa: E731
        lo = mpmath.mpf(h)
        return mpmath.quad(f, [lo, lo + 1, lo + 3, lo + 8, mpmath.inf])

    cases = []
    for h in (-3.0, -1.0, 0.0, 0.5, 2.0, 5.0):
        for k in (-2.5, 0.0, 1.5, 4.0):
            for r in (-0.99, -0.8, -0.5, -0.1, 0.2, 0.6, 0.9, 0.95, 0.999):
                cases.append((h, k, r))
    for h, k, r in cases:
        p = upper(h, k, r)
        # Below the least double the orthant is 0.
        print("{%r, %r, %r, %s}," % (h, k, r, mpmath.nstr(p, 20) if p > 1e-300 else "0.0"))


def nodes_table():
    for n in (6, 12, 20):
        x, w = np.polynomial.legendre.leggauss(n)
        keep = x > 0
        print(n, " ".join("%.17g" % v for v in x[keep][::-1]))
        print(n, " ".join("%.17g" % v for v in w[keep][::-1]))


def scan_cells(design, prevalence):
    x, z, level, p0, p1, bi = far.cells(design)
    if prevalence > 0:
        eta = np.log(p1 / p0)
        lo, hi = -80.0, 80.0
        for _ in range(300):
            mid = (lo + hi) / 2
            risk = np.sum(p0 / (1 + np.exp(-(mid + eta))))
            lo, hi = (mid, hi) if risk < prevalence else (lo, mid)
        a = (lo + hi) / 2
        p0 = p0 / (1 + np.exp(a + eta))
        p0 = p0 / p0.sum()
        p1 = p0 * np.exp(eta)
        p1 = p1 / p1.sum()
    return x, z, level, p0, p1, bi


def cc_estimate(x, z, y, c):
    full = far.designs_matrix(x, z, "full")
    b, info, _ = far.logistic_fit(full, y, c)
    return b[3], np.linalg.inv(info)[3, 3]


def association(x, z, level, y):
    """The slope of the model of the coding given the level (or least squares) and its
    variance, from counts y: the case-only model's fit on whatever counts it is given."""
    return far.case_only_fit(x, z, level, y, steps=80)


def quantities(x, z, level, y, c):
    """Every quantity at counts y, c (complex allowed)."""
    out = {}
    one = np.ones_like(x)
    bm, infom, _ = far.logistic_fit(np.column_stack([one, x]), y, c)
    out["marginal"] = bm[1] / np.sqrt(np.linalg.inv(infom)[1, 1])
    b, v = association(x, z, level, y + c)
    out["correlation"] = b / np.sqrt(v)
    bcc, vcc = cc_estimate(x, z, y, c)
    out["wald"] = bcc / np.sqrt(vcc)
    bco, vco = association(x, z, level, y)
    out["case-only"] = bco / np.sqrt(vco)
    out["b_cc"], out["v_cc"], out["b_co"], out["v_co"] = bcc, vcc, bco, vco
    return out


def scan_figures(design, prevalence):
    x, z, level, p0, p1, bi = scan_cells(design, prevalence)
    c_per_case = design[5]
    fcase = 1 / (c_per_case + 1)
    y = fcase * p1 + 0j
    k = (1 - fcase) * p0 + 0j
    base = quantities(x, z, level, y, k)
    names = list(base)
    dy = {n: np.zeros(len(x)) for n in names}
    dc = {n: np.zeros(len(x)) for n in names}
    for m in range(len(x)):
        step = np.zeros(len(x), dtype=complex)
        step[m] = 1j * H
        for n, v in quantities(x, z, level, y + step, k).items():
            dy[n][m] = v.imag / H
        for n, v in quantities(x, z, level, y, k + step).items():
            dc[n][m] = v.imag / H
    yr, kr = y.real, k.real

    def cov(a, b):
        ma1, mb1 = (yr @ dy[a]) / yr.sum(), (yr @ dy[b]) / yr.sum()
        ma0, mb0 = (kr @ dc[a]) / kr.sum(), (kr @ dc[b]) / kr.sum()
        return yr @ ((dy[a] - ma1) * (dy[b] - mb1)) + kr @ ((dc[a] - ma0) * (dc[b] - mb0))

    return {n: base[n].real for n in names}, cov


# genotype, probg or maf, exposure, k or prevalence of exposure, orge, c, or_e, or_g, ror,
# and the disease's prevalence (0: rare)
DESIGNS = [
    ("carrier", 0.25, "binary", 0.3, 1.0, 1.0, 1.3, 1.04, 1.45, 0.0),
    ("additive", 0.2, "binary", 0.3, 1.0, 2.0, 1.5, 1.2, 1.5, 0.0),
    ("dominant", 0.2, "quantiles", 3, 1.0, 2.0, 1.8, 1.4, 1.7, 0.0),
    ("recessive", 0.4, "binary", 0.4, 1.0, 1.0, 1.3, 1.2, 1 / 1.5, 0.0),
    ("additive", 0.3, "quantiles", 4, 1.0, 1.5, 1.5, 1.2, 1.6, 0.0),
    ("carrier", 0.3, "normal", 0, 1.0, 1.0, 1.5, 1.3, 1.4, 0.0),
    ("additive", 0.2, "normal", 0, 1.0, 1.5, 1.6, 1.1, 1.25, 0.0),
    ("carrier", 0.25, "binary", 0.3, 1.0, 1.0, 1.3, 1.04, 1.45, 0.1),
    ("additive", 0.3, "quantiles", 3, 1.0, 1.0, 1.5, 1.3, 1.5, 0.2),
    ("dominant", 0.25, "normal", 0, 1.0, 1.0, 1.4, 1.3, 1.5, 0.15),
]

STATISTICS = ["marginal", "correlation", "wald", "case-only"]
ESTIMATES = ["b_cc", "b_co", "v_cc", "v_co"]


def designs_table():
    for d in DESIGNS:
        design, prevalence = d[:9], d[9]
        values, cov = scan_figures(design, prevalence)
        kind = {"carrier": "G::carrier", "dominant": "G::dominant", "recessive": "G::recessive",
                "additive": "G::additive", "quantiles": "E::quantiles", "binary": "E::binary",
                "normal": "E::normal"}
        head = ", ".join(kind[v] if isinstance(v, str) else repr(float(v)) for v in d)
        means = ", ".join("%.17g" % values[n] for n in STATISTICS + ESTIMATES)
        covs = ", ".join(
            "%.17g" % cov(a, b)
            for group in (STATISTICS, ESTIMATES)
            for i, a in enumerate(group)
            for b in group[i:]
        )
        print("{%s,\n {%s},\n {%s}}," % (head, means, covs))


if __name__ == "__main__":
    what = sys.argv[1] if len(sys.argv) > 1 else "designs"
    {"bvn": bvn_table, "designs": designs_table, "nodes": nodes_table}[what]()
