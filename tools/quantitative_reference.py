#!/usr/bin/env python3
"""Reference values of a quantitative trait's design (engine/design/linear_model.h), checked
by tests/engine/linear_model_test.cpp, from the definitions and nothing of the engine's:

    M = E(v v^T),  v = (1, x, z, x z),
    I = 1 / [M^-1]_44                   the interaction's information per subject, so that
                                        sigma^2 [M^-1]_44 / N is the variance of its estimate;
    g = (M^-1 e4)^T v / [M^-1]_44       its efficient covariate;
    Var(g^2),  tr(M3^-1 E(g^2 v3 v3^T)) with v3 = (1, x, z) and M3 its block of M;

and for the joint test of beta_g and beta_ge, S = {x, x z} and w = (1, z):

    h = ([M^-1]_SS)^-1 [M^-1]_S. v,   r = theta^T h with theta = (beta_g, beta_ge),
    q = E(r^2) = theta^T ([M^-1]_SS)^-1 theta,  Var(r^2),  tr(Mw^-1 E(r^2 w w^T)).

The moments are exact: for the genotype and a binary exposure without association, or
quantiles, or a normal exposure independent of the genotype, every share and moment is a
fraction of the inputs written as decimals (Fraction("0.3")), and the matrices are inverted
by Gaussian elimination in fractions; a normal exposure (z given the coding x normal with
mean log(or_ge) x and variance 1, moments E z^j by the normal's own: mu, mu^2 + 1, mu^3 +
3 mu, mu^4 + 6 mu^2 + 3) or a binary one associated with the genotype (the prevalence at
coding 0 solved so that the whole sample keeps the prevalence given, by mpmath.findroot)
has its logarithms and root at 60 significant digits (mpmath), the same elimination then
in mpmath's numbers. Quantiles are scored 0..k-1 with the effects over the whole range, so
that beta_ge per unit is the value given over k - 1.

It prints one C++ initializer per design, {name, I, Var(g^2), projected, q, Var(r^2),
projected_r}, at 20 significant digits.

Run: /usr/bin/python3 tools/quantitative_reference.py
"""

from fractions import Fraction as F

import mpmath

mpmath.mp.dps = 60


def genotypes(model, p):
    """(frequency, coding) of each genotype, from the carrier prevalence or the allele
    frequency under Hardy-Weinberg proportions."""
    if model == "carrier":
        return [(1 - p, 0), (p, 1)]
    q = p
    frequency = [(1 - q) ** 2, 2 * q * (1 - q), q * q]
    coding = {"dominant": [0, 1, 1], "recessive": [0, 0, 1], "additive": [0, 1, 2]}[model]
    return list(zip(frequency, coding))


def moments_of_z(exposure, given, x, exact):
    """E z^j given the coding x, j = 0..4, for the exposure."""
    if exposure == "quantiles":
        k = given["k"]
        return [sum(F(i) ** j for i in range(k)) / k for j in range(5)]
    if exposure == "binary":
        prevalence = given["exposed"](x)
        return [1] + [prevalence] * 4
    mu = given["theta"] * x
    if mu == 0 and exact:
        return [F(1), F(0), F(1), F(0), F(3)]
    return [1, mu, mu ** 2 + 1, mu ** 3 + 3 * mu, mu ** 4 + 6 * mu ** 2 + 3]


def expectation(design, f):
    """E f(x, moments) summed over the genotypes: f gets the coding and the moments of z."""
    total = 0
    for frequency, x in design["genotypes"]:
        total += frequency * f(x, design["moments"](x))
    return total


def solve(a, b):
    """a^-1 b by Gaussian elimination, in the entries' own arithmetic."""
    n = len(a)
    m = [list(row) + [b[i]] for i, row in enumerate(a)]
    for c in range(n):
        pivot = max(range(c, n), key=lambda r: abs(m[r][c]))
        m[c], m[pivot] = m[pivot], m[c]
        for r in range(n):
            if r != c:
                factor = m[r][c] / m[c][c]
                m[r] = [u - factor * v for u, v in zip(m[r], m[c])]
    return [m[i][n] / m[i][i] for i in range(n)]


def inverse(a):
    n = len(a)
    columns = [solve(a, [1 if i == j else 0 for i in range(n)]) for j in range(n)]
    return [[columns[j][i] for j in range(n)] for i in range(n)]


# A covariate vector (1, x, z, x z) as polynomials in z: each entry a pair (coefficient of
# z^0, coefficient of z^1) for the coding x.
def covariates(x):
    return [(1, 0), (x, 0), (0, 1), (0, x)]


def poly_mul(a, b):
    out = [0] * (len(a) + len(b) - 1)
    for i, u in enumerate(a):
        for j, v in enumerate(b):
            out[i + j] += u * v
    return out


def poly_expect(poly, moments):
    return sum(c * moments[j] for j, c in enumerate(poly))


def linear_form(coefficients, x):
    """sum_i c_i v_i as a polynomial in z."""
    poly = [0, 0]
    for c, (a, b) in zip(coefficients, covariates(x)):
        poly[0] += c * a
        poly[1] += c * b
    return poly


def second_moments(design, indices):
    return [[expectation(design, lambda x, m, i=i, j=j: poly_expect(
        poly_mul(list(covariates(x)[i]), list(covariates(x)[j])), m)) for j in indices]
        for i in indices]


def statistics(design, form, basis):
    """E(r^2), Var(r^2) and tr(Mb^-1 E(r^2 b b^T)) of the residual given as coefficients of v
    (form(x) the polynomial in z), b the covariates of basis."""
    def r2(x):
        r = form(x)
        return poly_mul(r, r)

    information = expectation(design, lambda x, m: poly_expect(r2(x), m))
    fourth = expectation(design, lambda x, m: poly_expect(poly_mul(r2(x), r2(x)), m))
    mb = second_moments(design, basis)
    weighted = [[expectation(design, lambda x, m, i=i, j=j: poly_expect(
        poly_mul(r2(x), poly_mul(list(covariates(x)[i]), list(covariates(x)[j]))), m))
        for j in basis] for i in basis]
    mb_inverse = inverse(mb)
    trace = sum(mb_inverse[i][j] * weighted[j][i]
                for i in range(len(basis)) for j in range(len(basis)))
    return information, fourth - information ** 2, trace


def reference(design, beta_g, beta_ge):
    m = second_moments(design, [0, 1, 2, 3])
    m_inverse = inverse(m)
    a = [m_inverse[i][3] for i in range(4)]
    i44 = m_inverse[3][3]
    wald = statistics(design, lambda x: linear_form([c / i44 for c in a], x), [0, 1, 2])
    # The joint test: h = ([M^-1]_SS)^-1 [M^-1]_S. v and r = theta^T h.
    s = [1, 3]
    mss = [[m_inverse[i][j] for j in s] for i in s]
    weights = solve(mss, [beta_g, beta_ge])  # theta^T ([M^-1]_SS)^-1
    coefficients = [sum(weights[k] * m_inverse[s[k]][j] for k in range(2)) for j in range(4)]
    joint = statistics(design, lambda x: linear_form(coefficients, x), [0, 2])
    return wald + joint


def mp(v):
    """A fraction as mpmath's number, for the designs that are not exact."""
    return mpmath.mpf(v.numerator) / v.denominator if isinstance(v, F) else mpmath.mpf(v)


def make(name, model, p, exposure, beta_g=F(0), beta_ge=F(1), **given):
    exact = all(isinstance(v, F) for v in [p] + [v for v in given.values() if not callable(v)])
    design = {"genotypes": genotypes(model, p)}
    if exposure == "binary":
        prevalence = given["prevalence"]
        orge = given.get("orge", F(1))
        if orge == 1:
            given["exposed"] = lambda x: prevalence
        else:
            theta = mpmath.log(mp(orge))
            pairs = [(mp(f), x) for f, x in design["genotypes"]]
            design["genotypes"] = pairs
            share = mp(prevalence)

            def total(a):
                return sum(f / (1 + mpmath.exp(-(a + x * theta))) for f, x in pairs) - share

            base = mpmath.findroot(total, mpmath.log(share / (1 - share)))
            given["exposed"] = lambda x: 1 / (1 + mpmath.exp(-(base + x * theta)))
            exact = False
    if exposure == "normal":
        orge = given.get("orge", F(1))
        given["theta"] = 0 if orge == 1 else mpmath.log(mp(orge))
        if orge != 1:
            exact = False
            design["genotypes"] = [(mp(f), x) for f, x in design["genotypes"]]
    if exposure == "quantiles":
        beta_ge = beta_ge / (given["k"] - 1)
    if not exact:
        beta_g, beta_ge = mp(beta_g), mp(beta_ge)
    design["moments"] = lambda x: moments_of_z(exposure, given, x, exact)
    values = reference(design, beta_g, beta_ge)
    return name, values


DESIGNS = [
    make("CarrierQuantiles", "carrier", F("0.3"), "quantiles", k=4, beta_g=F("0.2"),
         beta_ge=F("0.6")),
    make("CarrierManyQuantiles", "carrier", F("0.1"), "quantiles", k=100, beta_g=F("0.5"),
         beta_ge=F(2)),
    make("DominantBinary", "dominant", F("0.25"), "binary", prevalence=F("0.3"),
         beta_ge=F("0.5")),
    make("RecessiveBinary", "recessive", F("0.3"), "binary", prevalence=F("0.4"),
         beta_g=F("0.3"), beta_ge=F("0.8")),
    make("AdditiveBinary", "additive", F("0.3"), "binary", prevalence=F("0.4"),
         beta_g=F("0.1"), beta_ge=F("0.05")),
    make("AdditiveQuantiles", "additive", F("0.3"), "quantiles", k=5, beta_ge=F("0.5")),
    make("AdditiveNormal", "additive", F("0.2"), "normal", beta_ge=F("0.2")),
    make("AdditiveBinaryAssociated", "additive", F("0.3"), "binary", prevalence=F("0.4"),
         orge=F(2), beta_g=F("0.2"), beta_ge=F("0.3")),
    make("DominantNormalAssociated", "dominant", F("0.25"), "normal", orge=F("1.5"),
         beta_g=F("0.1"), beta_ge=F("0.25")),
    make("RecessiveRareBinary", "recessive", F("0.05"), "binary", prevalence=F("0.1"),
         beta_ge=F(1)),
]


def main():
    for name, values in DESIGNS:
        texts = ", ".join(mpmath.nstr(mp(v), 20) for v in values)
        print(f'    {{"{name}", {texts}}},')


if __name__ == "__main__":
    main()
