#!/usr/bin/env python3
"""The power's figures of designs measured with error, by a route independent of the
engine (engine/design/observed_model.cpp).

The engine maps each true cell through per-subject chances (the proxy's haplotype
formula, Genz's bivariate normal for quantiles, normal densities on a lattice of W) and
fits the model with the interaction by its own Newton iterations. Here, with numpy and
mpmath:
  - the true design's cells are formed from its definition, the cases' shares the
    controls' tilted by exp(bG·x_true + bE·z + bGE·x_true·z), x_true the coding of the
    genotype model the cases follow;
  - a proxy's genotype is the sum of the two haplotypes of a random union (Hardy-Weinberg)
    of the four haplotypes of frequencies q² + D, q(1 - q) - D, q(1 - q) - D, (1 - q)² + D,
    D = r·q·(1 - q), enumerated pair by pair;
  - quantiles' misclassification is the bivariate normal's rectangles of correlation
    sqrt(reliability) between the quantiles' cut points, each by mpmath's quadrature at
    30 digits of the normal density times the conditional normal's interval;
  - a normal exposure measured as W = Z + U: W given the true genotype is normal with
    variance 1/reliability, the cases' mean shifted by bE + bGE·x_true, and every
    component's law is laid on its own Gauss-Hermite nodes (numpy.polynomial.hermite_e),
    cells of cases alone or controls alone;
  - each statistic, its mean and its first-order sd are then those of
    tools/fixed_alternative_reference.py (an analyst's fits by Newton's method, their
    derivatives by the complex step), on the cells as measured; the Wald test's variance
    per subject is (J⁻¹)₄₄ at the fit to the alternative's measured data, and that of the
    null (the calculator's formula) at the fit to the measured data of the design without
    interaction;
  - where the measured cells are four (a two-level coding and a binary exposure) the
    model is saturated: the estimate is the measured log ratio of odds ratios and its
    variance the sum of the reciprocal expected counts, in closed form.

usage: measurement_error_reference.py > table   (tests/engine/observed_model_test.cpp)
Each line: the design's C++ initialiser, then betaint*, its variance per subject with and
without interaction, and the mean and sd of wald, score, lrt, joint and (with OR_GE = 1)
case-only. Lines starting with "codominant" give the codominant analysis's 2-df tests, the mean
(the statistic's root per subject) and sd of wald, score and lrt. A line starting with #
gives, for a normal exposure, the largest change of any
figure from 40 to 60 nodes per component, and, for a saturated design, the closed form's
figures.
"""
import math
import os
import sys

import mpmath
import numpy as np
from numpy.polynomial.hermite_e import hermegauss

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fixed_alternative_reference import H, statistics  # noqa: E402

CODING = {"carrier": [0.0, 1.0], "dominant": [0.0, 1.0, 1.0], "recessive": [0.0, 0.0, 1.0],
          "additive": [0.0, 1.0, 2.0], "codominant": [0.0, 1.0, 2.0]}


def frequencies(model, p):
    if model == "carrier":
        return [1 - p, p]
    return [(1 - p) ** 2, 2 * p * (1 - p), p ** 2]


def proxy_kernel(model, q, r2):
    """P(measured genotype h | causal genotype g), by the haplotypes' random union."""
    n = 2 if model == "carrier" else 3
    if model == "carrier" or r2 == 1:
        return np.eye(n)
    d = math.sqrt(r2) * q * (1 - q)
    haplotypes = {(1, 1): q * q + d, (1, 0): q * (1 - q) - d, (0, 1): (1 - q) * q - d,
                  (0, 0): (1 - q) ** 2 + d}
    joint = np.zeros((3, 3))
    for a, fa in haplotypes.items():
        for b, fb in haplotypes.items():
            joint[a[0] + b[0], a[1] + b[1]] += fa * fb
    return joint / joint.sum(axis=1, keepdims=True)


def quantile_kernel(k, reliability):
    if reliability == 1:
        return np.eye(k)
    mpmath.mp.dps = 30
    r = mpmath.sqrt(mpmath.mpf(reliability))
    s = mpmath.sqrt(1 - r * r)
    cut = [-mpmath.inf] + [mpmath.sqrt(2) * mpmath.erfinv(2 * mpmath.mpf(m) / k - 1)
                           for m in range(1, k)] + [mpmath.inf]
    kernel = np.zeros((k, k))
    for i in range(k):
        for j in range(k):
            f = lambda t: mpmath.npdf(t) * (mpmath.ncdf((cut[j + 1] - r * t) / s)
                                            - mpmath.ncdf((cut[j] - r * t) / s))
            kernel[i, j] = float(k * mpmath.quad(f, [cut[i], cut[i + 1]]))
    return kernel


def base_log_odds(prev, orge, freq, coding):
    lo, hi = -60.0, 60.0
    for _ in range(200):
        mid = (lo + hi) / 2
        p = sum(f / (1 + math.exp(-(mid + x * math.log(orge)))) for f, x in zip(freq, coding))
        lo, hi = (mid, hi) if p < prev else (lo, mid)
    return (lo + hi) / 2


class Design:
    def __init__(self, genotype, p, exposure, kp, orge, c, ore, org, ror, se=1.0, sp=1.0,
                 se_cases=0.0, sp_cases=0.0, reliability=1.0, r2=1.0, true="analysed"):
        self.__dict__.update(locals())
        del self.__dict__["self"]
        self.truth = genotype if true == "analysed" else true
        if self.truth == "codominant":
            self.truth = "additive"

    def initialiser(self):
        g = {"carrier": "G::carrier", "dominant": "G::dominant", "recessive": "G::recessive",
             "additive": "G::additive", "codominant": "G::codominant"}
        e = {"quantiles": "E::quantiles", "binary": "E::binary", "normal": "E::normal"}
        t = {"analysed": "TG::analysed", "dominant": "TG::dominant",
             "recessive": "TG::recessive", "additive": "TG::additive"}
        return ("{%s, %r, %s, %r, %r, %r, %r, %r, %r, %r, %r, %r, %r, %r, %r, %s}" % (
            g[self.genotype], self.p, e[self.exposure], self.kp, self.orge, self.c, self.ore,
            self.org, self.ror, self.se, self.sp, self.se_cases, self.sp_cases,
            self.reliability, self.r2, t[self.true]))


def measured_cells(d, nodes=60):
    """x, z, level of each measured cell, and the controls', cases' and null cases' shares."""
    freq = frequencies(d.genotype, d.p)
    true_coding = CODING[d.truth]
    coding = CODING[d.genotype]
    n = len(freq)
    proxy = proxy_kernel(d.genotype, d.p, d.r2)
    bg, bi_all, be_all = math.log(d.org), math.log(d.ror), math.log(d.ore)
    theta = math.log(d.orge)
    rows = []  # x, z, level, control, case, null case
    if d.exposure == "normal":
        sd = 1 / math.sqrt(d.reliability)
        t, w = hermegauss(nodes)
        w = w / w.sum()
        cases, nulls = [], []
        for g in range(n):
            mu, b = theta * true_coding[g], be_all + bi_all * true_coding[g]
            cases.append(freq[g] * math.exp(bg * true_coding[g] + b * mu + b * b / 2))
            nulls.append(freq[g] * math.exp(bg * true_coding[g] + be_all * mu
                                            + be_all * be_all / 2))
        cases = np.array(cases) / sum(cases)
        nulls = np.array(nulls) / sum(nulls)
        for g in range(n):
            mu = theta * true_coding[g]
            shifts = [(0.0, freq[g], 0), (be_all + bi_all * true_coding[g], cases[g], 1),
                      (be_all, nulls[g], 2)]
            for h in range(n):
                if proxy[g, h] == 0:
                    continue
                for shift, mass, which in shifts:
                    for i in range(nodes):
                        share = [0.0, 0.0, 0.0]
                        share[which] = mass * proxy[g, h] * w[i]
                        rows.append((coding[h], mu + shift + sd * t[i], -1, *share))
        a = np.array(rows)
        return a[:, 0], a[:, 1], a[:, 2], a[:, 3], a[:, 4], a[:, 5], bi_all * d.reliability
    if d.exposure == "quantiles":
        k = int(d.kp)
        be, bi = be_all / (k - 1), bi_all / (k - 1)
        true_cells = [(g, i, float(i), freq[g] / k) for g in range(n) for i in range(k)]
        kernel0 = kernel1 = quantile_kernel(k, d.reliability)
    else:
        k = 2
        be, bi = be_all, bi_all
        a0 = (base_log_odds(d.kp, d.orge, freq, true_coding) if d.orge != 1
              else math.log(d.kp / (1 - d.kp)))
        true_cells = []
        for g in range(n):
            pe = d.kp if d.orge == 1 else 1 / (1 + math.exp(-(a0 + true_coding[g] * theta)))
            true_cells += [(g, 0, 0.0, freq[g] * (1 - pe)), (g, 1, 1.0, freq[g] * pe)]
        se1 = d.se_cases or d.se
        sp1 = d.sp_cases or d.sp
        kernel0 = np.array([[d.sp, 1 - d.sp], [1 - d.se, d.se]])
        kernel1 = np.array([[sp1, 1 - sp1], [1 - se1, se1]])
    case = np.array([s * math.exp(bg * true_coding[g] + be * z + bi * true_coding[g] * z)
                     for g, i, z, s in true_cells])
    null = np.array([s * math.exp(bg * true_coding[g] + be * z) for g, i, z, s in true_cells])
    control = np.array([s for _, _, _, s in true_cells])
    case, null = case / case.sum(), null / null.sum()
    measured = np.zeros((3, n, k))
    for m, (g, i, _, _) in enumerate(true_cells):
        measured[0] += control[m] * np.outer(proxy[g], kernel0[i])
        measured[1] += case[m] * np.outer(proxy[g], kernel1[i])
        measured[2] += null[m] * np.outer(proxy[g], kernel1[i])
    for h in range(n):
        for j in range(k):
            rows.append((coding[h], float(j), j, *measured[:, h, j]))
    a = np.array(rows)
    return a[:, 0], a[:, 1], a[:, 2], a[:, 3], a[:, 4], a[:, 5], bi


def full_fit_variance(x, z, y, c):
    """(J⁻¹)₄₄ at the fit of (1, x, z, x·z) to cases y and controls c, and the estimate."""
    from fixed_alternative_reference import designs_matrix, logistic_fit
    keep = (y + c) > 0
    v = designs_matrix(x[keep], z[keep], "full")
    beta, info, _ = logistic_fit(v, y[keep] + 0j, c[keep] + 0j)
    return beta[3].real, np.linalg.inv(info.real)[3, 3]


def figures(d, nodes=60):
    x, z, level, p0, p1, pn, bi = measured_cells(d, nodes)
    fcase = 1 / (d.c + 1)
    keep = (p0 + p1) > 0
    xk, zk, lk = x[keep], z[keep], level[keep]
    y = fcase * p1[keep] + 0j
    k = (1 - fcase) * p0[keep] + 0j
    estimate, var1 = full_fit_variance(x, z, fcase * p1, (1 - fcase) * p0)
    _, var0 = full_fit_variance(x, z, fcase * pn, (1 - fcase) * p0)
    sign = -1.0 if estimate < 0 else 1.0
    case_only = d.orge == 1
    base = statistics(xk, zk, lk, y, k, sign, case_only)
    names = list(base)
    dy = {name: np.zeros(len(xk)) for name in names}
    dc = {name: np.zeros(len(xk)) for name in names}
    for m in range(len(xk)):
        step = np.zeros(len(xk), dtype=complex)
        step[m] = 1j * H
        if y[m].real > 0:
            for name, value in statistics(xk, zk, lk, y + step, k, sign, case_only).items():
                dy[name][m] = value.imag / H
        if k[m].real > 0:
            for name, value in statistics(xk, zk, lk, y, k + step, sign, case_only).items():
                dc[name][m] = value.imag / H
    out = [estimate, var1, var0]
    yr, kr = y.real, k.real
    for name in names:
        m1 = (yr @ dy[name]) / yr.sum()
        m0 = (kr @ dc[name]) / kr.sum()
        var = yr @ (dy[name] - m1) ** 2 + kr @ (dc[name] - m0) ** 2
        out += [base[name].real, math.sqrt(var)]
    return out


def saturated(d):
    """The closed form of a two-level coding with a binary exposure: per subject."""
    x, z, _, p0, p1, pn, _ = measured_cells(d)
    fcase = 1 / (d.c + 1)

    def table(cases):
        y, c = {}, {}
        for m in range(len(x)):
            key = (x[m], z[m])
            y[key] = y.get(key, 0) + fcase * cases[m]
            c[key] = c.get(key, 0) + (1 - fcase) * p0[m]
        assert len(y) == 4
        log_odds = {key: math.log(y[key] / c[key]) for key in y}
        ror = (log_odds[(1, 1)] - log_odds[(1, 0)]) - (log_odds[(0, 1)] - log_odds[(0, 0)])
        return ror, sum(1 / v for v in y.values()) + sum(1 / v for v in c.values())

    ror, var1 = table(p1)
    _, var0 = table(pn)
    return ror, var1, var0


def codominant_statistics(x, z, y, c):
    """The roots of the 2-df Wald, score and likelihood-ratio statistics of the two
    interaction terms of (1, x1, x2, z, x1·z, x2·z) at counts y, c (complex allowed)."""
    from fixed_alternative_reference import logistic_fit
    one = np.ones_like(x)
    x1, x2 = (x == 1).astype(float), (x == 2).astype(float)
    full = np.column_stack([one, x1, x2, z, x1 * z, x2 * z])
    main = full[:, :4]
    b1, info1, l1 = logistic_fit(full, y, c)
    b0, _, l0 = logistic_fit(main, y, c)
    b = b1[4:]
    wald = b @ np.linalg.solve(np.linalg.inv(info1)[4:, 4:], b)
    n = y + c
    pr = 1 / (1 + np.exp(-(main @ b0)))
    info = (full * (n * pr * (1 - pr))[:, None]).T @ full
    u = full[:, 4:].T @ (y - n * pr)
    score = u @ (np.linalg.inv(info)[4:, 4:] @ u)
    return {"wald": np.sqrt(wald), "score": np.sqrt(score), "lrt": np.sqrt(2 * (l1 - l0))}


def codominant_figures(d, nodes=60):
    x, z, _, p0, p1, _, _ = measured_cells(d, nodes)
    fcase = 1 / (d.c + 1)
    keep = (p0 + p1) > 0
    xk, zk = x[keep], z[keep]
    y = fcase * p1[keep] + 0j
    k = (1 - fcase) * p0[keep] + 0j
    base = codominant_statistics(xk, zk, y, k)
    dy = {name: np.zeros(len(xk)) for name in base}
    dc = {name: np.zeros(len(xk)) for name in base}
    for m in range(len(xk)):
        step = np.zeros(len(xk), dtype=complex)
        step[m] = 1j * H
        if y[m].real > 0:
            for name, value in codominant_statistics(xk, zk, y + step, k).items():
                dy[name][m] = value.imag / H
        if k[m].real > 0:
            for name, value in codominant_statistics(xk, zk, y, k + step).items():
                dc[name][m] = value.imag / H
    out = []
    yr, kr = y.real, k.real
    for name in ("wald", "score", "lrt"):
        m1 = (yr @ dy[name]) / yr.sum()
        m0 = (kr @ dc[name]) / kr.sum()
        var = yr @ (dy[name] - m1) ** 2 + kr @ (dc[name] - m0) ** 2
        out += [base[name].real, math.sqrt(var)]
    return out


# The codominant analysis: the cases following a model of one term, with and without error.
CODOMINANT = [
    Design("codominant", 0.3, "binary", 0.3, 1.0, 1.0, 1.5, 1.2, 1.5),
    Design("codominant", 0.3, "binary", 0.3, 1.0, 1.0, 1.5, 1.2, 1.5, true="recessive"),
    Design("codominant", 0.25, "quantiles", 4, 1.0, 2.0, 1.6, 1.3, 1.7, true="dominant"),
    Design("codominant", 0.3, "normal", 0, 1.2, 1.0, 1.4, 1.2, 1.4, true="recessive"),
    Design("codominant", 0.3, "binary", 0.35, 1.0, 1.5, 1.4, 1.2, 1.6, se=0.85, sp=0.9, r2=0.8),
]

D = Design
DESIGNS = [
    # A binary exposure misclassified: the design (saturated), differential error
    # (saturated), and an allele model with an association among controls.
    D("carrier", 0.3, "binary", 0.3, 1.0, 1.0, 1.5, 1.5, 2.0, se=0.8, sp=0.9),
    D("carrier", 0.2, "binary", 0.4, 1.0, 2.0, 1.3, 1.2, 1.7, se=0.85, sp=0.95, se_cases=0.95,
      sp_cases=0.9),
    D("additive", 0.25, "binary", 0.3, 1.4, 1.0, 1.4, 1.2, 1.5, se=0.7, sp=0.95),
    # Quantiles cut from a measure with error.
    D("carrier", 0.3, "quantiles", 4, 1.0, 1.0, 1.5, 1.5, 2.0, reliability=0.6),
    D("additive", 0.2, "quantiles", 3, 1.0, 2.0, 1.8, 1.3, 1.6, reliability=0.8),
    # A normal exposure measured with classical error.
    D("carrier", 0.3, "normal", 0, 1.0, 1.0, 2.0, 1.5, 1.4, reliability=0.7),
    D("additive", 0.3, "normal", 0, 1.3, 1.5, 1.5, 1.2, 1.3, reliability=0.5),
    # A proxy SNP.
    D("additive", 0.3, "binary", 0.3, 1.0, 1.0, 1.5, 1.2, 1.5, r2=0.6),
    D("dominant", 0.2, "quantiles", 4, 1.0, 2.0, 1.6, 1.3, 1.8, r2=0.8),
    D("recessive", 0.4, "normal", 0, 1.0, 1.0, 1.5, 1.3, 1.5, r2=0.7),
    # The coding analysed is not the cases' own.
    D("additive", 0.3, "binary", 0.3, 1.0, 1.0, 1.5, 1.2, 1.8, true="recessive"),
    D("dominant", 0.25, "quantiles", 3, 1.0, 1.0, 1.5, 1.3, 1.5, true="additive"),
    D("additive", 0.3, "normal", 0, 1.0, 1.0, 1.4, 1.2, 1.4, true="dominant"),
    # All at once.
    D("additive", 0.3, "binary", 0.35, 1.0, 1.5, 1.4, 1.2, 1.6, se=0.9, sp=0.85, r2=0.8,
      true="recessive"),
]

if __name__ == "__main__":
    for d in DESIGNS:
        result = figures(d)
        if d.exposure == "normal":
            coarse = figures(d, 40)
            change = max(abs(a - b) for a, b in zip(result, coarse))
            print("# nodes 40 to 60: %.1e" % change)
        if d.exposure == "binary" and d.genotype == "carrier":
            print("# saturated %s: %.17g %.17g %.17g" % ((d.initialiser(),) + saturated(d)))
        print(d.initialiser() + ", " + ", ".join("%.17g" % v for v in result))
    for d in CODOMINANT:
        result = codominant_figures(d)
        if d.exposure == "normal":
            coarse = codominant_figures(d, 40)
            print("# nodes 40 to 60: %.1e" % max(abs(a - b) for a, b in zip(result, coarse)))
        print("codominant " + d.initialiser() + ", " + ", ".join("%.17g" % v for v in result))
