#!/usr/bin/env python3
"""Power of the interaction test by a route independent of the C++ engine.

Cell probabilities are formed directly from the odds (case share ∝ control share × odds
ratio of the cell), the information matrix is accumulated as X'WX, the (4,4) element of
its inverse is taken by Gauss-Jordan elimination with partial pivoting, and the normal
upper tail comes from math.erfc. Used to make the expected values of the end-to-end report
tests; agreement with the engine is expected to about 1e-12, far below the five printed
decimals.

usage: reference_power.py k probg c ncases oretb orgtb orintb
"""
import math
import sys

ZALPHA = 1.959963984540055


def cells(k, probg, oretb, orgtb, orintb):
    be = math.log(oretb) / (k - 1)
    bg = math.log(orgtb)
    bi = math.log(orintb) / (k - 1)
    out = []
    for g in (0, 1):
        for e in range(k):
            ctl = (1.0 / k) * (probg if g else 1.0 - probg)
            out.append((g, e, ctl, math.exp(bg * g + be * e + bi * g * e)))
    return out, bi


def variance(k, probg, c, ntot, oretb, orgtb, orintb):
    cl, bi = cells(k, probg, oretb, orgtb, orintb)
    norm = sum(ctl * w for (_, _, ctl, w) in cl)
    ncase = ntot / (c + 1.0)
    nctl = ntot - ncase
    info = [[0.0] * 4 for _ in range(4)]
    expected = []
    for g, e, ctl, w in cl:
        cases = ncase * ctl * w / norm
        controls = nctl * ctl
        expected.append((cases, controls))
        n = cases + controls
        p = cases / n
        x = (1.0, g, e, g * e)
        for r in range(4):
            for s in range(4):
                info[r][s] += x[r] * x[s] * n * p * (1.0 - p)
    return inverse44(info), bi, expected


def inverse44(a):
    m = [row[:] + [1.0 if i == j else 0.0 for j in range(4)] for i, row in enumerate(a)]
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


def power(k, probg, c, ncases, oretb, orgtb, orintb):
    ntot = (c + 1.0) * ncases
    v1, bi, expected = variance(k, probg, c, ntot, oretb, orgtb, orintb)
    v0, _, expected0 = variance(k, probg, c, ntot, oretb, orgtb, 1.0)
    z = (math.sqrt(v0) * ZALPHA - bi) / math.sqrt(v1)
    sparse = any(min(a, b) < 5.0 for a, b in expected + expected0)
    return 0.5 * math.erfc(z / math.sqrt(2.0)), sparse


if __name__ == "__main__":
    k, probg, c, ncases, oretb, orgtb, orintb = sys.argv[1:8]
    p, sparse = power(int(k), float(probg), float(c), int(ncases), float(oretb), float(orgtb),
                      float(orintb))
    print(f"{p:.12f}", "sparse" if sparse else "not sparse")
