#!/usr/bin/env python3
"""Large-sample power of the score test of the interaction as an analyst runs it.

The score test fits the logistic model without the interaction to the study and refers
U/sqrt(I) to the standard normal distribution, U the score of the interaction at that fit
and I the information left to it once the other coefficients are fitted. Under the
alternative the fit tends to the model without interaction closest to the alternative's
expected counts (fitted here to them by Newton's method), and U is a sum over the cases
and over the controls of independent terms g·(1 - p) and -g·p, g = x·z less its
projection on (1, x, z) in the information's weights and p the fitted probability; so
U/sqrt(I) is normal with mean E(U)/sqrt(I) and variance Var(U)/I, the variance the sum of
each group's number times the variance of its terms. This is the score test's own
large-sample power in Self and Mauritsen's form (Biometrics 44, 1988): the score's mean
and variance under the alternative, the information I held at its limit. The planner's
--test score --approximation fixed adds, by the delta method, the variance of the
information estimated from the study (engine/design/fixed_alternative.h), a few tenths of
a point at the designs below; the engine's own form without it is checked against this
table (tests/engine/fixed_alternative_test.cpp). The calculator's wald-null power puts
the variance of the estimate under the model without interaction with the main effects
kept into the cut-off, which agrees with it only where the fit without interaction keeps
the main effects (a small interaction or weak main effects).

Independent of the engine: the designs' cells are formed from their definitions in
double precision with numpy; a normal exposure is integrated on a grid of step 1/400 over
twelve standard deviations each side, far finer than the power's four printed digits need.

usage: score_test_reference.py > table   (tests/engine/fixed_alternative_test.cpp,
                                          tests/solve/simulated_analysis_test.cpp)
Each line: genotype probg_or_maf exposure k_or_prev orge c or_e or_g ror ncases, then the
score test's power for the upper tail, the lower tail and both.
"""
import math

import numpy as np

ZALPHA = 1.959963984540055


def ncdf(x):
    return 0.5 * math.erfc(-x / math.sqrt(2.0))


def genotypes(model, p):
    if model == "carrier":
        return [(1 - p, 0.0), (p, 1.0)]
    freq = [(1 - p) ** 2, 2 * p * (1 - p), p ** 2]
    coding = {"dominant": [0, 1, 1], "recessive": [0, 0, 1], "additive": [0, 1, 2]}[model]
    return list(zip(freq, map(float, coding)))


def base_odds(prev, orge, gts):
    """Exposure odds of controls with coding 0 for a prevalence prev among all controls."""
    lo, hi = -60.0, 60.0
    for _ in range(200):
        mid = (lo + hi) / 2
        p = sum(f / (1 + math.exp(-(mid + x * math.log(orge)))) for f, x in gts)
        lo, hi = (mid, hi) if p < prev else (lo, mid)
    return math.exp((lo + hi) / 2)


def cells(design):
    """Rows (x, z, share among controls, weight among cases before normalising)."""
    gen, p, exposure, kp, orge, c, ore, org, ror, _ = design
    gts = genotypes(gen, p)
    bg = math.log(org)
    out = []
    if exposure == "quantiles":
        k = int(kp)
        be, bi = math.log(ore) / (k - 1), math.log(ror) / (k - 1)
        for f, x in gts:
            for z in range(k):
                out.append((x, float(z), f / k))
    elif exposure == "binary":
        be, bi = math.log(ore), math.log(ror)
        odds0 = base_odds(kp, orge, gts)
        for f, x in gts:
            pe = 1 / (1 + 1 / (odds0 * orge ** x))
            out += [(x, 0.0, f * (1 - pe)), (x, 1.0, f * pe)]
    else:
        be, bi = math.log(ore), math.log(ror)
        step = 1 / 400
        grid = np.arange(-12.0, 12.0 + step / 2, step)
        for f, x in gts:
            mu = math.log(orge) * x
            dens = np.exp(-0.5 * grid ** 2) / math.sqrt(2 * math.pi) * step
            for z, d in zip(grid + mu, dens):
                out.append((x, float(z), f * d))
    arr = np.array(out)
    x, z, share = arr[:, 0], arr[:, 1], arr[:, 2]
    return x, z, share, share * np.exp(bg * x + be * z + bi * x * z)


def score_power(design):
    ncases, c = design[9], design[5]
    x, z, share, weight = cells(design)
    n1, n0 = float(ncases), c * ncases
    cases = n1 * weight / weight.sum()
    controls = n0 * share / share.sum()
    n = cases + controls
    v = np.column_stack([np.ones_like(x), x, z, x * z])
    b = np.array([math.log(n1 / n0), 0.0, 0.0])
    for _ in range(100):
        pr = 1 / (1 + np.exp(-(v[:, :3] @ b)))
        info = (v[:, :3] * (n * pr * (1 - pr))[:, None]).T @ v[:, :3]
        b = b + np.linalg.solve(info, v[:, :3].T @ (cases - n * pr))
    pr = 1 / (1 + np.exp(-(v[:, :3] @ b)))
    info = (v * (n * pr * (1 - pr))[:, None]).T @ v
    proj = np.linalg.solve(info[:3, :3], info[3, :3])
    g = v[:, 3] - v[:, :3] @ proj
    left = info[3, 3] - info[3, :3] @ proj
    fc, fo = cases / n1, controls / n0
    a, o = g * (1 - pr), g * pr
    mean = n1 * (fc @ a) - n0 * (fo @ o)
    var = n1 * (fc @ (a * a) - (fc @ a) ** 2) + n0 * (fo @ (o * o) - (fo @ o) ** 2)
    m, s = mean / math.sqrt(left), math.sqrt(var / left)
    upper = 1 - ncdf((ZALPHA - m) / s)
    lower = ncdf((-ZALPHA - m) / s)
    return upper, lower, upper + lower


# The designs of tests/solve/simulated_analysis_test.cpp (WaldNullPower): genotype, probg
# or maf, exposure, k or prevalence, orge, c, or_e, or_g, ror, ncases.
DESIGNS = [
    ("carrier", 0.4, "quantiles", 2, 1.0, 2.0, 0.25, 0.25, 1.8, 1200),
    ("dominant", 0.3, "normal", 0, 1.0, 1.0, 1.5, 1.3, 1.5, 382),
    ("recessive", 0.4, "binary", 0.4, 1.0, 1.0, 1.3, 1.2, 1 / 1.5, 2199),
]

if __name__ == "__main__":
    for d in DESIGNS:
        print(" ".join(str(t) for t in d), " ".join("%.12g" % q for q in score_power(d)))
