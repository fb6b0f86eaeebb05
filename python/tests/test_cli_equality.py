"""The module's figures are gxeplan-table's CSV, bit for bit.

Each grid runs through the planning tool, through grid() with the same lists, and through
the broadcasting function of its solve with the CSV's rows as arrays of designs. The CSV
writes every real as its shortest round-trip text, which float() reads back exactly.
"""

from __future__ import annotations

import math
import struct

import numpy as np
import pytest

import gxeplan
from planning_tool import OPTIONS, cli_args

ALL_TESTS = ["wald-null", "wald", "lrt", "case-only"]
ALL_TAILS = ["upper", "lower", "both"]

# Grids across the solves, the designs, the tests, the tails, the levels and the scans:
# 4,050 rows.
GRIDS = {
    "power of the calculator's design, every test and tail": dict(
        k=[2, 4, 6], probg=[0.1, 0.3], c=[1, 2.5], or_e=[1.5], or_g=[1.2, 2],
        ror=[0.5, 1.5, 3], ncases=[50, 500, 5000], test=ALL_TESTS, tail=ALL_TAILS),
    "sample size, every test, two levels": dict(
        k=[4], probg=[0.1, 0.3], c=[1, 2.5], or_e=[1.5], or_g=[2], ror=[0.5, 1.5, 3],
        power=[0.5, 0.9], alpha=[0.05, 5e-8], test=ALL_TESTS, tail=["upper", "both"]),
    "detectable ROR, every test and tail": dict(
        k=[3], probg=[0.2], c=[1], or_e=[1.2], or_g=[1.5], ncases=[100, 1000, 10000],
        power=[0.8], test=ALL_TESTS, tail=ALL_TAILS),
    "power of three-genotype models with a binary exposure": dict(
        genotype=["dominant", "recessive", "additive"], maf=[0.1, 0.3],
        exposure=["binary"], exposure_prev=[0.2, 0.5], or_ge=[1, 1.5], c=[1],
        or_e=[1.5], or_g=[1.3], ror=[0.7, 2], ncases=[300, 3000],
        test=["wald-null", "wald", "lrt"], tail=["upper", "both"]),
    "sample size with a normal exposure": dict(
        genotype=["carrier"], probg=[0.2], exposure=["normal"], or_ge=[1], c=[2],
        or_e=[1.3], or_g=[1.4], ror=[1.2, 1.5], power=[0.8], test=ALL_TESTS),
    "detectable ROR of the dominant model with a normal exposure": dict(
        genotype=["dominant"], maf=[0.05, 0.2], exposure=["normal"], c=[1, 4], or_e=[1.2],
        or_g=[1.1], ncases=[500, 2000], power=[0.8, 0.95], test=["wald-null", "lrt"],
        tail=ALL_TAILS),
    "rows without results: an overflowing c, a subnormal prevalence, a tiny level": dict(
        k=[4], probg=[1e-320, 0.3], c=[1, 1e306], or_e=[1.5], or_g=[2], ror=[2],
        ncases=[2, 1000], alpha=[0.05, 1e-300]),
    "scans: every procedure over SNPs and levels, rows their screening refuses": dict(
        genotype=["additive"], maf=[0.2], exposure=["binary"], exposure_prev=[0.3], c=[1],
        or_e=[1.3], or_g=[1.2], ror=[1.5], ncases=[2000, 5000], snps=[1e4, 1e6],
        screen=["none", "marginal", "correlation", "chisq", "cocktail"],
        alpha_screen=[1e-4, 1e-2], test=["wald", "case-only", "eb"]),
    "sample size of scans with a normal exposure": dict(
        genotype=["carrier"], probg=[0.2], exposure=["normal"], c=[2], or_e=[1.3],
        or_g=[1.4], ror=[1.4], power=[0.8], snps=[1e5], screen=["marginal", "cocktail"],
        alpha_screen=[1e-3], test=["wald", "lrt"], approximation=["fixed", "local"]),
    "detectable ROR of scans of quantiles": dict(
        genotype=["dominant"], maf=[0.3], k=[3], c=[1], or_e=[1.5], or_g=[1.2],
        ncases=[3000], power=[0.8], snps=[1e6], screen=["correlation", "chisq"],
        alpha_screen=[1e-5], test=["wald-null", "score"]),
    "a common disease's bias of the estimates that rest on independence": dict(
        k=[3], probg=[0.3], ge_independence=["population"], prevalence=[0, 0.2], c=[1],
        or_e=[1.5], or_g=[1.2], ror=[1.6], ncases=[1500], test=["wald", "case-only", "eb"]),
}


def solve_of(lists: dict) -> str:
    if "ncases" in lists and "ror" in lists:
        return "power"
    return "sample_size" if "ror" in lists else "detectable_ror"


def same_double(a: float, b: float) -> bool:
    return struct.pack("<d", a) == struct.pack("<d", b)


def assert_columns_are_csv(header: list[str], rows: list[dict], columns: dict) -> None:
    assert list(columns) == header
    for name in header:
        column = np.asarray(columns[name]).reshape(-1)
        assert column.shape == (len(rows),), name
        for i, row in enumerate(rows):
            text, got = row[name], column[i]
            where = f"{name} in row {i}: {row}"
            if text == "":
                assert column.dtype == np.float64 and math.isnan(got), where
            elif column.dtype.kind in "UO":
                assert got == text, where
            elif text in ("yes", "no"):
                assert got == (text == "yes") and column.dtype.kind in "bf", where
            elif column.dtype.kind == "i":
                assert got == int(text), where
            else:
                assert column.dtype == np.float64 and same_double(float(got), float(text)), where


def designs_of(lists: dict, header: list[str], rows: list[dict]) -> dict:
    """The CSV's rows as one array per parameter given, for the broadcasting functions."""
    arguments = {}
    for keyword in lists:
        column = "target" if keyword == "power" else keyword
        texts = [row[column] for row in rows]
        named = keyword in ("genotype", "exposure", "test", "tail", "approximation", "screen",
                            "ge_independence")
        arguments[keyword] = np.array(texts) if named else np.array([float(t) for t in texts])
    return arguments


@pytest.mark.filterwarnings("ignore:an upper-tail test:UserWarning")
@pytest.mark.parametrize("what", list(GRIDS))
def test_grid_and_broadcasting_give_the_planning_tools_csv(table, what):
    lists = GRIDS[what]
    header, rows = table.rows(cli_args(lists))
    assert rows
    assert_columns_are_csv(header, rows, gxeplan.grid(**lists))
    solve = getattr(gxeplan, solve_of(lists))
    assert_columns_are_csv(header, rows, solve(**designs_of(lists, header, rows)))


def test_an_inflated_scan_is_the_planning_tools(table):
    lists = dict(probg=[0.25], exposure=["binary"], exposure_prev=[0.3], c=[1], or_e=[1.3],
                 or_g=[1.2], ror=[1.6], ncases=[2000], snps=[1e4],
                 screen=["correlation", "chisq"], alpha_screen=[1e-3],
                 test=["case-only", "eb"])
    header, rows = table.rows(cli_args(lists) + ["--allow-inflated"])
    assert {row["status"] for row in rows} == {"level inflated"}
    assert_columns_are_csv(header, rows, gxeplan.grid(**lists, allow_inflated=True))
    assert_columns_are_csv(header, rows, gxeplan.power(**designs_of(lists, header, rows),
                                                       allow_inflated=True))


def test_grid_reads_the_planning_tools_own_texts(table):
    texts = dict(k="2:6:2", probg="0.1,0.2:0.4:0.1", c="1", or_e="1.5", or_g="2",
                 ror="1.1:1.3:0.1", ncases="1e2,2e2")
    header, rows = table.rows([a for k, v in texts.items() for a in (OPTIONS[k], v)])
    assert len(rows) == 3 * 4 * 3 * 2
    assert_columns_are_csv(header, rows, gxeplan.grid(**texts))


def test_grid_warns_with_the_planning_tools_note(table):
    lists = dict(k=[4], probg=[0.3], c=[1], or_e=[1.5], or_g=[2], ror=[0.5], ncases=[100])
    note = table.run(cli_args(lists)).stderr
    with pytest.warns(UserWarning) as caught:
        gxeplan.grid(**lists)
    assert [f"gxeplan-table: {w.message}\n" for w in caught] == [note]


SIMULATED = dict(k=[4], probg=[0.3], c=[1], or_e=[1.5], or_g=[2], ror=[1.5, 2],
                 ncases=[200, 600])


def test_a_simulated_grid_is_the_planning_tools(table):
    header, rows = table.rows(cli_args(SIMULATED) + ["--simulate", "300", "--seed", "11"])
    assert "sim_power" in header
    assert_columns_are_csv(header, rows, gxeplan.grid(**SIMULATED, simulate=300, seed=11))


def test_each_simulated_design_is_the_planning_tools_table_of_it_alone(table):
    designs = [dict(ncases=200, ror=1.5), dict(ncases=600, ror=2), dict(ncases=400, ror=1.8)]
    fixed = dict(k=4, probg=0.3, c=1, or_e=1.5, or_g=2)
    got = gxeplan.power(ncases=[d["ncases"] for d in designs], ror=[d["ror"] for d in designs],
                        **fixed, simulate=300, seed=2**64 - 1)
    for i, design in enumerate(designs):
        lists = {k: [v] for k, v in {**fixed, **design}.items()}
        header, rows = table.rows(cli_args(lists) + ["--simulate", "300", "--seed",
                                                     str(2**64 - 1)])
        assert_columns_are_csv(header, rows, {k: v[i:i + 1] for k, v in got.items()})
