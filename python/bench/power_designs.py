"""Benchmark: 1,000,000 power designs through gxeplan.power on one core.

Run after make test-python (which builds the module into build/python/lib):

    PYTHONPATH=build/python/lib /usr/bin/python3 python/bench/power_designs.py

The designs are the calculator's (carrier genotype, four exposure quantiles, the Wald test
with the null variance, the upper tail) with the cases and the interaction varying design
by design; the process is held to one core. Prints the best of three runs, and the other
tests' figures at the planning faces' defaults (both tails, the fixed alternative) for
comparison.
"""

from __future__ import annotations

import os
import sys
import time

import numpy as np

import gxeplan

DESIGNS = 1_000_000
RUNS = 3


def best_seconds(**arguments) -> float:
    best = float("inf")
    for _ in range(RUNS):
        start = time.perf_counter()
        gxeplan.power(**arguments)
        best = min(best, time.perf_counter() - start)
    return best


def main() -> int:
    if hasattr(os, "sched_setaffinity"):
        os.sched_setaffinity(0, {min(os.sched_getaffinity(0))})
    rng = np.random.default_rng(2024)
    designs = dict(ncases=rng.integers(100, 5000, DESIGNS), ror=rng.uniform(1.1, 3.0, DESIGNS),
                   k=4, probg=0.3, c=1, or_e=1.5, or_g=2)
    seconds = best_seconds(**designs, test="wald-null", tail="upper")
    print(f"{DESIGNS:,} power designs (wald-null, the calculator's): {seconds:.2f} s, "
          f"{seconds / DESIGNS * 1e6:.2f} us per design")
    # The planning faces' default, the two-sided Wald test at the fixed alternative, and
    # the other tests at it.
    for test in ("wald", "lrt", "score", "case-only", "joint"):
        seconds = best_seconds(**designs, test=test)
        print(f"{DESIGNS:,} power designs ({test}): {seconds:.2f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
