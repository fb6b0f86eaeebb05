#!/usr/bin/env python3
"""First-order spread of each test's statistic at a fixed alternative, by a route
independent of the engine.

The engine differentiates each statistic analytically (the implicit function theorem on
the fits' score equations, the derivatives of the information matrices) on its own cells,
a trapezoidal lattice for a normal exposure. Here, with numpy:
  - the cells are formed from the designs' definitions; a normal exposure's by
    Gauss-Hermite nodes (numpy.polynomial.hermite_e) around each genotype's mean among
    controls, the cases' weights the controls' tilted by exp(bG·x + (bE + bGE·x)·z);
  - each statistic is computed as an analyst computes it from counts of cases y and
    controls c per cell: the logistic fits by Newton's method, the Wald statistic
    b/sqrt((J^-1)_44), the score U/sqrt(1/(I^-1)_44) at the fit without interaction, the
    signed root of the deviance, the root of the 2-df deviance from the model (1, z), and
    the case-only statistic, for levels from the Poisson log-linear model of the cases'
    table of codings by levels (a coefficient per level and per coding, and b·x·z), for a
    normal exposure the least-squares slope over its standard error;
  - its derivative in each cell's cases and controls by the complex step,
    dT/dy = Im T(y + i·h·e_m)/h with h = 1e-30 (Squire and Trapp, SIAM Review 40, 1998),
    exact to rounding since nothing is subtracted, every fit rerun in complex arithmetic;
  - sd² = Σ y·(dT/dy - mean)² + Σ c·(dT/dc - mean)² at a total of one subject.

usage: fixed_alternative_reference.py > table   (tests/solve/fixed_alternative_test.cpp)
Each line: genotype probg_or_maf exposure k_or_prev orge c or_e or_g ror, then for each of
wald, score, lrt, joint and (with OR_GE = 1) case-only: the test, its mean per subject and
its sd. A line starting with # gives, for a normal exposure, the largest change of any
figure from 60 to 100 nodes per genotype: the rule's own error.
"""
import math
import sys

import numpy as np
from numpy.polynomial.hermite_e import hermegauss

# The designs' genotypes and a binary exposure's odds among controls, as the score test's
# reference forms them.
from score_test_reference import base_odds, genotypes

H = 1e-30
NODES = 100


def cells(design, nodes=NODES):
    """x, z, level, controls' shares, cases' shares (each summing to 1)."""
    gen, p, exposure, kp, orge, c, ore, org, ror = design
    gts = genotypes(gen, p)
    bg = math.log(org)
    rows = []
    if exposure == "quantiles":
        k = int(kp)
        be, bi = math.log(ore) / (k - 1), math.log(ror) / (k - 1)
        for f, x in gts:
            for z in range(k):
                rows.append((x, float(z), z, f / k))
    elif exposure == "binary":
        be, bi = math.log(ore), math.log(ror)
        odds0 = base_odds(kp, orge, gts) if orge != 1 else kp / (1 - kp)
        for f, x in gts:
            pe = 1 / (1 + 1 / (odds0 * orge ** x))
            rows += [(x, 0.0, 0, f * (1 - pe)), (x, 1.0, 1, f * pe)]
    else:
        be, bi = math.log(ore), math.log(ror)
        t, w = hermegauss(nodes)
        w = w / w.sum()
        for f, x in gts:
            mu = math.log(orge) * x
            for i in range(nodes):
                rows.append((x, mu + t[i], -1, f * w[i]))
    a = np.array([r[:2] + (r[3],) for r in rows])
    x, z, share = a[:, 0], a[:, 1], a[:, 2]
    level = np.array([r[2] for r in rows])
    tilt = share * np.exp(bg * x + be * z + bi * x * z)
    return x, z, level, share / share.sum(), tilt / tilt.sum(), bi


def logistic_fit(v, y, c, beta=None, iterations=60):
    n = y + c
    if beta is None:
        beta = np.zeros(v.shape[1], dtype=complex)
        beta[0] = np.log(y.sum() / c.sum())
    for _ in range(iterations):
        pr = 1 / (1 + np.exp(-(v @ beta)))
        info = (v * (n * pr * (1 - pr))[:, None]).T @ v
        beta = beta + np.linalg.solve(info, v.T @ (y - n * pr))
    pr = 1 / (1 + np.exp(-(v @ beta)))
    info = (v * (n * pr * (1 - pr))[:, None]).T @ v
    loglik = np.sum(y * np.log(pr) + c * np.log(1 - pr))
    return beta, info, loglik


def designs_matrix(x, z, which):
    one = np.ones_like(x)
    return {"full": np.column_stack([one, x, z, x * z]),
            "null": np.column_stack([one, x, z]),
            "exposure": np.column_stack([one, z])}[which]


def statistics(x, z, level, y, c, sign, case_only):
    """Every statistic at counts y, c (complex allowed)."""
    full = designs_matrix(x, z, "full")
    null = designs_matrix(x, z, "null")
    b1, info1, l1 = logistic_fit(full, y, c)
    b0, _, l0 = logistic_fit(null, y, c)
    _, _, le = logistic_fit(designs_matrix(x, z, "exposure"), y, c)
    out = {"wald": b1[3] / np.sqrt(np.linalg.inv(info1)[3, 3])}
    n = y + c
    pr = 1 / (1 + np.exp(-(null @ b0)))
    info = (full * (n * pr * (1 - pr))[:, None]).T @ full
    u = full[:, 3] @ (y - n * pr)
    out["score"] = u * np.sqrt(np.linalg.inv(info)[3, 3])
    out["lrt"] = sign * np.sqrt(2 * (l1 - l0))
    out["joint"] = np.sqrt(2 * (l1 - le))
    if case_only:
        out["case-only"] = case_only_statistic(x, z, level, y)
    return out


def case_only_fit(x, z, level, y, steps=60):
    """The case-only slope b and its variance from counts y: least squares of z on x for a
    normal exposure (level < 0), otherwise the Poisson log-linear model of the table of
    codings by levels."""
    if level[0] < 0:
        n = y.sum()
        xb, zb = (y @ x) / n, (y @ z) / n
        sxx, sxz, szz = y @ ((x - xb) ** 2), y @ ((x - xb) * (z - zb)), y @ ((z - zb) ** 2)
        b = sxz / sxx
        return b, (szz - b * sxz) / n / sxx
    # The cases' table of codings by levels, a Poisson log-linear model with a coefficient
    # for each level, one for each coding beyond the first, and b for x·z.
    codes = sorted(set(x.tolist()))
    levels = sorted(set(level.tolist()))
    table = {}
    for m in range(len(x)):
        key = (codes.index(x[m]), levels.index(level[m]))
        table[key] = table.get(key, 0) + y[m]
        table.setdefault(("z", key[1]), z[m])
    rows, counts = [], []
    for j in range(len(codes)):
        for ell in range(len(levels)):
            d = [1.0 if i == ell else 0.0 for i in range(len(levels))]
            d += [1.0 if i == j else 0.0 for i in range(1, len(codes))]
            d.append(codes[j] * table[("z", ell)])
            rows.append(d)
            counts.append(table[(j, ell)])
    d = np.array(rows)
    yy = np.array(counts)
    theta = np.zeros(d.shape[1], dtype=complex)
    theta[: len(levels)] = np.log(yy.reshape(len(codes), len(levels)).sum(axis=0) / len(codes))
    for _ in range(steps):
        mu = np.exp(d @ theta)
        info = (d * mu[:, None]).T @ d
        theta = theta + np.linalg.solve(info, d.T @ (yy - mu))
    mu = np.exp(d @ theta)
    info = (d * mu[:, None]).T @ d
    return theta[-1], np.linalg.inv(info)[-1, -1]


def case_only_statistic(x, z, level, y):
    b, variance = case_only_fit(x, z, level, y)
    return b / np.sqrt(variance)


def spreads(design, nodes=NODES):
    gen, p, exposure, kp, orge, c, ore, org, ror = design
    x, z, level, p0, p1, bi = cells(design, nodes)
    fcase = 1 / (c + 1)
    y = fcase * p1 + 0j
    k = (1 - fcase) * p0 + 0j
    sign = -1.0 if bi < 0 else 1.0
    case_only = orge == 1
    base = statistics(x, z, level, y, k, sign, case_only)
    names = list(base)
    dy = {name: np.zeros(len(x)) for name in names}
    dc = {name: np.zeros(len(x)) for name in names}
    for m in range(len(x)):
        step = np.zeros(len(x), dtype=complex)
        step[m] = 1j * H
        for name, value in statistics(x, z, level, y + step, k, sign, case_only).items():
            dy[name][m] = value.imag / H
        for name, value in statistics(x, z, level, y, k + step, sign, case_only).items():
            dc[name][m] = value.imag / H
    out = {}
    yr, kr = y.real, k.real
    for name in names:
        m1 = (yr @ dy[name]) / yr.sum()
        m0 = (kr @ dc[name]) / kr.sum()
        var = yr @ (dy[name] - m1) ** 2 + kr @ (dc[name] - m0) ** 2
        out[name] = (base[name].real, math.sqrt(var))
    return out


# genotype, probg or maf, exposure, k or prevalence, orge, c, or_e, or_g, ror
DESIGNS = [
    ("carrier", 0.4, "quantiles", 2, 1.0, 2.0, 0.25, 0.25, 1.8),
    ("carrier", 0.3, "normal", 0, 1.0, 1.0, 2.5, 2.0, 1.4),
    ("additive", 0.2, "binary", 0.3, 1.0, 2.0, 1.5, 1.2, 1.5),
    ("dominant", 0.25, "normal", 0, 1.5, 1.0, 1.4, 1.3, 1.5),
    ("recessive", 0.4, "binary", 0.4, 1.0, 1.0, 1.3, 1.2, 1 / 1.5),
    ("additive", 0.3, "quantiles", 4, 1.0, 1.5, 1.5, 1.2, 1.6),
    ("dominant", 0.2, "quantiles", 3, 1.0, 2.0, 1.8, 1.4, 1.7),
    ("additive", 0.3, "binary", 0.35, 0.6, 2.0, 1.4, 1.2, 1.7),
    ("additive", 0.2, "normal", 0, 1.0, 1.5, 1.6, 1.1, 1.25),
    ("recessive", 0.3, "normal", 0, 1.0, 1.0, 1.4, 1.3, 0.7),
]

if __name__ == "__main__":
    for d in DESIGNS:
        result = spreads(d)
        if d[2] == "normal":
            coarse = spreads(d, 60)
            change = max(abs(a - b) for n in result for a, b in zip(result[n], coarse[n]))
            print("# nodes 60 to %d: %.1e" % (NODES, change), file=sys.stderr)
        for name, (mean, sd) in result.items():
            print(" ".join(str(t) for t in d), name, "%.17g %.17g" % (mean, sd))
