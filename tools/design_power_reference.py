#!/usr/bin/env python3
"""Power of the interaction tests for every study design, by a route independent of the engine.

The engine forms expected counts per cell, the information from the linear predictor and
the variance from a closed-form determinant; a normal exposure it integrates by the
trapezoidal rule. Here, in 40-digit arithmetic (mpmath):
  - the genotype frequencies and codings and the exposure distribution among controls are
    formed from their definitions; for a binary exposure associated with the genotype, the
    prevalence among unexposed-genotype controls is found by mpmath.findroot;
  - the cases' distribution is the controls' tilted by exp(bG·x + bE·z + bGE·x·z) and
    normalised; for a normal exposure each genotype's cases are again normal, with their
    mean shifted by bE + bGE·x, and their share in closed form;
  - the information is sum or integral of n·pi·(1 - pi)·v·vᵀ with pi = cases/(cases +
    controls) taken from the counts, the integrals by mpmath.quad (adaptive tanh-sinh);
  - the (4,4) element of the inverse comes from Gauss-Jordan elimination with pivoting;
  - the power is P(Z > (sqrt(v0)·zalpha - bGE)/sqrt(v1)) by mpmath.erfc;
and, with --tests, for the other tests and every tail:
  - wald: the alternative's variance v1 in the critical value too;
  - lrt: the model without interaction fitted to the alternative's expected counts by
    mpmath.findroot on its score equations (sums, or integrals by mpmath.quad), and
    lambda = 2·sum(cases·log(p1/p0) + controls·log((1 - p1)/(1 - p0))), the signed root
    normal with mean sign(bGE)·sqrt(lambda);
  - case-only: among the cases alone, for levels of the exposure the Poisson log-linear
    model of the cases' table of codings by levels (a coefficient per level, one per
    coding beyond the first, and b·x·z), its information at the expected table inverted
    directly; for a normal exposure the linear regression of the exposure on the coding,
    whose slope has variance 1/(ncases·Var(x)) over the cases' genotype shares in closed
    form (each genotype's cases are N(bE + bGE·x, 1));
  - score (local): U/sqrt(V) at the fit of the model without interaction, U its score of
    the interaction and V the information left to it, the sums (or integrals) at the fit;
  - joint (local): the model (1, z) fitted likewise, lambda its deviance, and the
    non-central chi-square's tail with 2 degrees of freedom as the Poisson mixture of
    central ones, sum_j e^(-lambda/2)·(lambda/2)^j/j!·Q(1 + j, c/2), beyond c = -2·log(0.05).

usage: design_power_reference.py          > table   (tests/engine/design_power_test.cpp)
       design_power_reference.py --tests  > table   (tests/solve/test_power_test.cpp)
Each line: genotype probg_or_maf exposure k_or_prev orge c or_e or_g ror ncases, then the
power (or: test, then the powers of the upper tail, the lower tail and both).
"""
import sys

import mpmath as mp

mp.mp.dps = 40
ZALPHA = mp.mpf("1.959963984540055")


def genotypes(model, p):
    if model == "carrier":
        return [(1 - p, 0), (p, 1)]
    q = p
    freq = [(1 - q) ** 2, 2 * q * (1 - q), q ** 2]
    coding = {"dominant": [0, 1, 1], "recessive": [0, 0, 1], "additive": [0, 1, 2]}[model]
    return list(zip(freq, coding))


def slopes(exposure, k, ore, org, ror):
    if exposure == "quantiles":
        return mp.log(org), mp.log(ore) / (k - 1), mp.log(ror) / (k - 1)
    return mp.log(org), mp.log(ore), mp.log(ror)


def expit(t):
    return 1 / (1 + mp.exp(-t))


def information_discrete(cells, ncase, nctl):
    """cells: (x, z, control share, case share)."""
    info = mp.zeros(4, 4)
    for x, z, ctl, cas in cells:
        a = ncase * cas
        b = nctl * ctl
        w = a * b / (a + b)
        v = [1, x, z, x * z]
        for r in range(4):
            for s in range(4):
                info[r, s] += v[r] * v[s] * w
    return info


def discrete_cells(model, p, exposure, kp, orge, bg, be, bge):
    gs = genotypes(model, p)
    theta = mp.log(orge)
    if exposure == "quantiles":
        levels = lambda x: [(z, mp.mpf(1) / kp) for z in range(int(kp))]
    else:
        if orge == 1:
            base = mp.mpf(kp)
        else:
            f = lambda a: sum(fr * expit(a + x * theta) for fr, x in gs) - kp
            base = expit(mp.findroot(f, mp.log(kp / (1 - kp))))
        levels = lambda x: [(0, 1 - expit(mp.log(base / (1 - base)) + x * theta)),
                            (1, expit(mp.log(base / (1 - base)) + x * theta))]
    raw = []
    for fr, x in gs:
        for z, pz in levels(x):
            raw.append((x, z, fr * pz))
    out = {}
    for name, b in (("alt", bge), ("null", 0)):
        tilt = [c * mp.exp(bg * x + be * z + b * x * z) for x, z, c in raw]
        total = sum(tilt)
        out[name] = [(x, z, c, t / total) for (x, z, c), t in zip(raw, tilt)]
    return out


def information_normal(model, p, orge, bg, be, bge, ncase, nctl):
    gs = genotypes(model, p)
    theta = mp.log(orge)
    # Cases of genotype x: share fr·exp(bg·x + b·mu + b²/2), z ~ N(mu + b, 1).
    weights = []
    for fr, x in gs:
        mu = theta * x
        b = be + bge * x
        weights.append(fr * mp.exp(bg * x + b * mu + b * b / 2))
    total = sum(weights)
    info = mp.zeros(4, 4)
    for (fr, x), wc in zip(gs, weights):
        mu = theta * x
        b = be + bge * x
        phi = lambda z, m: mp.exp(-(z - m) ** 2 / 2) / mp.sqrt(2 * mp.pi)
        def w(z):
            a = ncase * wc / total * phi(z, mu + b)
            c = nctl * fr * phi(z, mu)
            return a * c / (a + c)
        lo, hi = mu + min(0, b) - 12, mu + max(0, b) + 12
        v = lambda z: [1, x, z, x * z]
        for r in range(4):
            for s in range(r, 4):
                val = mp.quad(lambda z: v(z)[r] * v(z)[s] * w(z), [lo, mu, mu + b, hi])
                info[r, s] += val
                if s != r:
                    info[s, r] += val
    return info


def inverse44(a):
    m = [[a[i, j] for j in range(4)] + [1 if i == j else 0 for j in range(4)] for i in range(4)]
    for col in range(4):
        piv = max(range(col, 4), key=lambda r: abs(m[r][col]))
        m[col], m[piv] = m[piv], m[col]
        d = m[col][col]
        m[col] = [v / d for v in m[col]]
        for r in range(4):
            if r != col:
                f = m[r][col]
                m[r] = [v - f * w for v, w in zip(m[r], m[col])]
    return m[3][7]


def power(model, p, exposure, kp, orge, c, ore, org, ror, ncases):
    bg, be, bge = slopes(exposure, kp, ore, org, ror)
    ncase = mp.mpf(ncases)
    nctl = c * ncase
    if exposure == "normal":
        v1 = inverse44(information_normal(model, p, orge, bg, be, bge, ncase, nctl))
        v0 = inverse44(information_normal(model, p, orge, bg, be, 0, ncase, nctl))
    else:
        cells = discrete_cells(model, p, exposure, kp, orge, bg, be, bge)
        v1 = inverse44(information_discrete([(x, z, c_, a) for x, z, c_, a in cells["alt"]],
                                            ncase, nctl))
        v0 = inverse44(information_discrete([(x, z, c_, a) for x, z, c_, a in cells["null"]],
                                            ncase, nctl))
    zpow = (mp.sqrt(v0) * ZALPHA - bge) / mp.sqrt(v1)
    return mp.erfc(zpow / mp.sqrt(2)) / 2


DESIGNS = [
    # genotype, probg or maf, exposure, k or prevalence, orge, c, or_e, or_g, ror, ncases
    ("carrier", "0.3", "quantiles", "4", "1", "1", "1.5", "2", "2", "500"),
    ("dominant", "0.2", "quantiles", "3", "1", "2", "1.8", "1.4", "1.7", "800"),
    ("recessive", "0.35", "quantiles", "5", "1", "1", "2", "1.3", "2.5", "1500"),
    ("additive", "0.25", "quantiles", "4", "1", "1.5", "1.5", "1.2", "1.6", "1000"),
    ("carrier", "0.1", "binary", "0.2", "1", "1", "2", "1.5", "2.5", "600"),
    ("dominant", "0.3", "binary", "0.4", "1", "3", "1.5", "1.5", "2", "400"),
    ("recessive", "0.4", "binary", "0.3", "1", "1", "1.7", "1.2", "3", "1200"),
    ("additive", "0.2", "binary", "0.2", "1", "1", "2", "1.3", "1.8", "700"),
    ("carrier", "0.3", "binary", "0.25", "1.8", "1", "1.6", "1.4", "2", "600"),
    ("additive", "0.3", "binary", "0.35", "0.6", "2", "1.4", "1.2", "1.7", "900"),
    ("recessive", "0.3", "binary", "0.5", "2.5", "1", "2", "1.1", "2.2", "1500"),
    ("carrier", "0.2", "normal", "0", "1", "1", "1.5", "1.5", "1.5", "500"),
    ("dominant", "0.15", "normal", "0", "1", "2", "1.3", "1.2", "1.4", "800"),
    ("recessive", "0.4", "normal", "0", "1", "1", "1.4", "1.3", "1.6", "1000"),
    ("additive", "0.3", "normal", "0", "1", "1", "1.3", "1.2", "1.3", "600"),
    ("dominant", "0.25", "normal", "0", "1.5", "1", "1.4", "1.3", "1.5", "700"),
    ("additive", "0.2", "normal", "0", "0.7", "1.5", "1.6", "1.1", "1.25", "900"),
    ("additive", "0.1", "normal", "0", "1", "0.5", "2.5", "1.2", "0.7", "2000"),
]


# Designs of --tests alone where the joint test's power is not near 1: without a genotype
# effect at the lowest exposure, an additive coding with a binary exposure, and a normal
# exposure associated with the genotype.
JOINT_DESIGNS = [
    ("carrier", "0.3", "quantiles", "4", "1", "1", "1.5", "1", "2", "327"),
    ("additive", "0.2", "binary", "0.3", "1", "2", "1.5", "1.2", "1.5", "207"),
    ("dominant", "0.25", "normal", "0", "1.5", "1", "1.4", "1.1", "1.4", "405"),
]


def tail_powers(c, m, s):
    upper = mp.erfc(((c - m) / s) / mp.sqrt(2)) / 2
    lower = mp.erfc((-(-c - m) / s) / mp.sqrt(2)) / 2
    return upper, lower, upper + lower


def case_shares(model, p, exposure, kp, orge, bg, be, bge):
    """Per genotype: (frequency, coding, case weight function of z or list over levels)."""
    return genotypes(model, p)


def test_statistics(model, p, exposure, kp, orge, c, ore, org, ror, ncases):
    """(v1, lambda, v_case_only or None, bge)."""
    bg, be, bge = slopes(exposure, kp, ore, org, ror)
    ncase = mp.mpf(ncases)
    nctl = c * ncase
    gs = genotypes(model, p)
    theta = mp.log(orge)
    if exposure == "normal":
        v1 = inverse44(information_normal(model, p, orge, bg, be, bge, ncase, nctl))
        weights = []
        for fr, x in gs:
            mu = theta * x
            b = be + bge * x
            weights.append(fr * mp.exp(bg * x + b * mu + b * b / 2))
        total = sum(weights)
        phi = lambda z, m: mp.exp(-(z - m) ** 2 / 2) / mp.sqrt(2 * mp.pi)
        parts = []  # (x, case density, control density, interval)
        for (fr, x), wc in zip(gs, weights):
            mu = theta * x
            b = be + bge * x
            parts.append((x, (lambda z, wc=wc, mu=mu, b=b: ncase * wc / total * phi(z, mu + b)),
                          (lambda z, fr=fr, mu=mu: nctl * fr * phi(z, mu)),
                          [mu + min(0, b) - 12, mu, mu + b, mu + max(0, b) + 12]))

        def integrate(f):
            return sum(mp.quad(lambda z: f(z, x, a, k), iv) for x, a, k, iv in parts)
    else:
        cells = discrete_cells(model, p, exposure, kp, orge, bg, be, bge)["alt"]
        v1 = inverse44(information_discrete(cells, ncase, nctl))
        parts = [(x, z, ncase * cas, nctl * ctl) for x, z, ctl, cas in cells]

        def integrate(f):
            return sum(f(z, x, (lambda _, a=a: a), (lambda _, k=k: k)) for x, z, a, k in parts)

    # lrt: the model without interaction, fitted by its score equations; joint: (1, z).
    def fit_null(columns, start):
        def score(*b):
            def one(r):
                def f(z, x, a, k):
                    v = [1, x, z]
                    pi = 1 / (1 + mp.exp(-sum(bb * v[c] for bb, c in zip(b, columns))))
                    return v[columns[r]] * (a(z) - (a(z) + k(z)) * pi)
                return integrate(f)
            return [one(r) for r in range(len(columns))]
        fit = mp.findroot(score, start, tol=mp.mpf(10) ** -25)
        return [fit[r] for r in range(len(columns))]

    def deviance_of(columns, b):
        def deviance(z, x, a, k):
            v = [1, x, z]
            n = a(z) + k(z)
            p1 = a(z) / n
            p0 = 1 / (1 + mp.exp(-sum(bb * v[c] for bb, c in zip(b, columns))))
            return a(z) * mp.log(p1 / p0) + k(z) * mp.log((1 - p1) / (1 - p0))
        return 2 * integrate(deviance)

    null = fit_null([0, 1, 2], [mp.log(ncase / nctl), bg, be])
    lam = deviance_of([0, 1, 2], null)
    lam_joint = deviance_of([0, 2], fit_null([0, 2], [mp.log(ncase / nctl), be]))

    # score: U and the information left to the interaction at the null fit.
    def at_null(z, x, a, k):
        return 1 / (1 + mp.exp(-(null[0] + null[1] * x + null[2] * z)))
    u = integrate(lambda z, x, a, k: x * z * (a(z) - (a(z) + k(z)) * at_null(z, x, a, k)))
    info = mp.zeros(4, 4)
    for r in range(4):
        for t in range(r, 4):
            def f(z, x, a, k, r=r, t=t):
                v = [1, x, z, x * z]
                pi = at_null(z, x, a, k)
                return v[r] * v[t] * (a(z) + k(z)) * pi * (1 - pi)
            info[r, t] = info[t, r] = integrate(f)
    score_mean = u * mp.sqrt(inverse44(info))

    # case-only, for any coding when genotype and exposure are independent.
    v_co = None
    if orge == 1:
        if exposure == "normal":
            shares = [wc / total for wc in weights]
            mean_x = sum(w * x for w, (fr, x) in zip(shares, gs))
            var_x = sum(w * (x - mean_x) ** 2 for w, (fr, x) in zip(shares, gs))
            v_co = 1 / (ncase * var_x)
        else:
            codes = sorted(set(x for _, x in gs))
            zs = sorted(set(z for x, z, a, k in parts))
            table = {}
            for x, z, a, k in parts:
                table[(x, z)] = table.get((x, z), 0) + a
            dim = len(zs) + len(codes)
            j = mp.zeros(dim, dim)
            for ci, x in enumerate(codes):
                for li, z in enumerate(zs):
                    d = [0] * dim
                    d[li] = 1
                    if ci > 0:
                        d[len(zs) + ci - 1] = 1
                    d[dim - 1] = x * z
                    for r in range(dim):
                        for t in range(dim):
                            j[r, t] += table[(x, z)] * d[r] * d[t]
            v_co = mp.inverse(j)[dim - 1, dim - 1]
    return v1, lam, v_co, bge, score_mean, lam_joint


def joint_power(lam, c):
    total = mp.mpf(0)
    for j in range(400):
        total += mp.exp(-lam / 2) * (lam / 2) ** j / mp.factorial(j) * \
            mp.gammainc(1 + j, c / 2, regularized=True)
    return total


def main_tests():
    for d in DESIGNS + JOINT_DESIGNS:
        model, p, exposure, kp, orge, c, ore, org, ror, ncases = d
        v1, lam, v_co, bge, score_mean, lam_joint = test_statistics(
            model, mp.mpf(p), exposure, mp.mpf(kp), mp.mpf(orge), mp.mpf(c), mp.mpf(ore),
            mp.mpf(org), mp.mpf(ror), int(ncases))
        root = mp.sqrt(lam) * (1 if bge >= 0 else -1)
        rows = [("wald", tail_powers(mp.sqrt(v1) * ZALPHA, bge, mp.sqrt(v1))),
                ("lrt", tail_powers(ZALPHA, root, 1))]
        if v_co is not None:
            rows.append(("case-only", tail_powers(mp.sqrt(v_co) * ZALPHA, bge, mp.sqrt(v_co))))
        rows.append(("score", tail_powers(ZALPHA, score_mean, 1)))
        rows.append(("joint", [joint_power(lam_joint, -2 * mp.log(mp.mpf("0.05")))] * 3))
        for name, powers in rows:
            print(" ".join(d), name, " ".join(mp.nstr(x, 17) for x in powers))


def main():
    if "--tests" in sys.argv:
        main_tests()
        return
    for d in DESIGNS:
        model, p, exposure, kp, orge, c, ore, org, ror, ncases = d
        pw = power(model, mp.mpf(p), exposure, mp.mpf(kp), mp.mpf(orge), mp.mpf(c), mp.mpf(ore),
                   mp.mpf(org), mp.mpf(ror), int(ncases))
        print(" ".join(d), mp.nstr(pw, 17))


if __name__ == "__main__":
    main()
