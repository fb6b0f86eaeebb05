#!/usr/bin/env python3
"""Values of the Stirling correction of log k! used by the binomial sampler (sim/samplers.cpp)
and checked by its test (tests/sim/samplers_test.cpp):

    fc(k) = log(k!) - log(sqrt(2 pi)) - (k + 1/2) log(k + 1) + (k + 1),

the part of log(k!) that Stirling's formula about k + 1 leaves out.

Two routes, both in decimal arithmetic at 60 significant digits, with nothing taken from the
sampler:
- exact, for k up to 1000: log(k!) as the logarithm of the integer k!, and pi by Machin's
  formula;
- the Stirling series sum_j B(2j) / (2j (2j - 1) x^(2j - 1)), x = k + 1, with its Bernoulli
  numbers computed as fractions, for the larger counts, where the exact route would take
  too long. Its terms fall until 2j is near 2 pi x; 40 of them leave an error below the
  41st term, under 1e-60 from k = 30 on.
The script checks that the two routes agree to 1e-40 at five counts from 30 to 1000 and
stops otherwise.

It prints fc(k) at 20 significant digits, so that each C++ literal rounds to the double
nearest the true value: first the sampler's table fc(0..9) (Hormann, "The generation of
binomial random variates", J. Statist. Comput. Simul. 46, 1993), then the points where the
sampler uses its truncated series, from the table's end up to 2^53.

Run: /usr/bin/python3 tools/stirling_correction_reference.py
"""

import decimal
import math
from fractions import Fraction

decimal.getcontext().prec = 60
D = decimal.Decimal

EXACT_UP_TO = 1000
SERIES_TERMS = 40
# The table, then the first points of the series and ever larger counts up to 2^53.
TABLE = range(10)
SERIES_POINTS = [10, 11, 12, 15, 20, 30, 50, 100, 1000, 10**6, 2**31 + 5, 10**12, 2**53]


def arctan_inverse(n):
    """arctan(1/n) by its Taylor series."""
    x = D(1) / n
    x2 = x * x
    total, term, k = D(0), x, 1
    while term != 0:
        total += term / k
        term *= -x2
        k += 2
    return total


PI = 4 * (4 * arctan_inverse(5) - arctan_inverse(239))
LOG_SQRT_2PI = (2 * PI).ln() / 2


def bernoulli_numbers(count):
    """B(0), ..., B(count - 1) by the recurrence sum_j C(m + 1, j) B(j) = 0."""
    b = [Fraction(1)]
    for m in range(1, count):
        b.append(-sum(math.comb(m + 1, j) * b[j] for j in range(m)) / (m + 1))
    return b


BERNOULLI = bernoulli_numbers(2 * SERIES_TERMS + 1)


def fc_exact(k):
    return (D(math.factorial(k)).ln() - LOG_SQRT_2PI - (D(k) + D("0.5")) * D(k + 1).ln()
            + (k + 1))


def fc_series(k):
    x = D(k + 1)
    total = D(0)
    for j in range(1, SERIES_TERMS + 1):
        b = BERNOULLI[2 * j]
        total += D(b.numerator) / D(b.denominator) / (2 * j * (2 * j - 1)) / x ** (2 * j - 1)
    return total


def fc(k):
    return fc_exact(k) if k <= EXACT_UP_TO else fc_series(k)


for k in [30, 50, 100, 300, 1000]:
    difference = abs(fc_exact(k) - fc_series(k))
    if difference > D("1e-40"):
        raise SystemExit("the routes differ by %s at k = %d" % (difference, k))


def literal(x):
    return "{:.19e}".format(x)


print("// fc(0..9)")
for k in TABLE:
    print("    %s," % literal(fc(k)))
print("// {k, fc(k)} beyond the table")
for k in SERIES_POINTS:
    print("    {%d, %s}," % (k, literal(fc(k))))
