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
from planning_tool import cli_args, option_of

ALL_TESTS = ["wald-null", "wald", "lrt", "case-only", "score", "joint"]
ALL_TAILS = ["upper", "lower", "both"]
APPROXIMATIONS = ["local", "fixed"]

# Grids across the solves, the designs, the tests, the approximations, the tails, the
# levels and the scans, with rows a test cannot take (joint with one tail, case-only with
# or_ge other than 1, a screening that inflates the level) among them.
GRIDS = {
    "power of the calculator's design, every test and tail": dict(
        k=[2, 4, 6], probg=[0.1, 0.3], c=[1, 2.5], or_e=[1.5], or_g=[1.2, 2],
        ror=[0.5, 1.5, 3], ncases=[50, 500, 5000], test=ALL_TESTS, tail=ALL_TAILS),
    "sample size, every test, two levels": dict(
        k=[4], probg=[0.1, 0.3], c=[1, 2.5], or_e=[1.5], or_g=[2], ror=[0.5, 1.5, 3],
        power=[0.5, 0.9], alpha=[0.05, 5e-8], test=ALL_TESTS, tail=["upper", "both"]),
    "detectable ROR, every test, approximation and tail": dict(
        k=[3], probg=[0.2], c=[1], or_e=[1.2], or_g=[1.5], ncases=[100, 1000, 10000],
        power=[0.8], test=ALL_TESTS, approximation=APPROXIMATIONS, tail=ALL_TAILS),
    "power of three-genotype models with a binary exposure": dict(
        genotype=["dominant", "recessive", "additive"], maf=[0.1, 0.3],
        exposure=["binary"], exposure_prev=[0.2, 0.5], or_ge=[1, 1.5], c=[1],
        or_e=[1.5], or_g=[1.3], ror=[0.7, 2], ncases=[300, 3000],
        test=["wald-null", "wald", "lrt"], tail=["upper", "both"]),
    "sample size with a normal exposure, both approximations": dict(
        genotype=["carrier"], probg=[0.2], exposure=["normal"], or_ge=[1], c=[2],
        or_e=[1.3], or_g=[1.4], ror=[1.2, 1.5], power=[0.8], test=ALL_TESTS,
        approximation=APPROXIMATIONS),
    "the calculator's test named: wald-null, the upper tail, local": dict(
        k=[2, 4], probg=[0.1, 0.3], c=[1, 2], or_e=[1.5], or_g=[1.2, 2], ror=[1.5, 2],
        power=[0.8, 0.9], test=["wald-null"], tail=["upper"], approximation=["local"]),
    "rows a test cannot take: case-only with or_ge 2, joint with one tail": dict(
        genotype=["additive", "recessive"], maf=[0.2], exposure=["binary"],
        exposure_prev=[0.3], or_ge=[1, 2], c=[1], or_e=[1.5], or_g=[1, 1.2], ror=[0.6, 1.5],
        ncases=[300, 900], test=["case-only", "joint", "score"], tail=["upper", "both"]),
    "detectable ROR of the dominant model with a normal exposure": dict(
        genotype=["dominant"], maf=[0.05, 0.2], exposure=["normal"], c=[1, 4], or_e=[1.2],
        or_g=[1.1], ncases=[500, 2000], power=[0.8, 0.95], test=["wald-null", "lrt"],
        tail=ALL_TAILS),
    "power with a misclassified binary exposure": dict(
        genotype=["carrier"], probg=[0.3], exposure=["binary"], exposure_prev=[0.3],
        exposure_sensitivity=[0.8, 1], exposure_specificity=[0.9, 1], c=[1], or_e=[1.5],
        or_g=[1.5], ror=[2], ncases=[800], test=ALL_TESTS + ["score"], tail=["both"]),
    "power with differential error of the exposure": dict(
        genotype=["additive"], maf=[0.25], exposure=["binary"], exposure_prev=[0.4],
        exposure_sensitivity=[0.8], exposure_specificity=[0.95],
        exposure_sensitivity_cases=[0.9, 0.8], exposure_specificity_cases=[0.9], c=[1],
        or_e=[1.4], or_g=[1.2], ror=[1.5], ncases=[600], test=["wald", "lrt", "joint"]),
    "sample size with an exposure measured with classical error": dict(
        genotype=["additive"], maf=[0.3], exposure=["normal"],
        exposure_reliability=[0.5, 0.8, 1], c=[1], or_e=[1.5], or_g=[1.2], ror=[1.3],
        power=[0.8], test=["wald", "score"]),
    "power of quantiles cut from a measure with error": dict(
        k=[3, 4], probg=[0.3], exposure_reliability=[0.6, 0.9], c=[1], or_e=[1.5],
        or_g=[1.5], ror=[2], ncases=[700], test=["wald", "case-only"]),
    "detectable ROR of a proxy SNP and a misspecified coding": dict(
        genotype=["additive", "codominant"], maf=[0.3], exposure=["binary"],
        exposure_prev=[0.3], genotype_r2=[0.6, 1], true_genotype=["analysed", "recessive"],
        c=[1], or_e=[1.5], or_g=[1.2], ncases=[1000], power=[0.8], test=["wald", "lrt"]),
    "rows without results: an overflowing c, a subnormal prevalence, a tiny level": dict(
        k=[4], probg=[1e-320, 0.3], c=[1, 1e306], or_e=[1.5], or_g=[2], ror=[2],
        ncases=[2, 1000], alpha=[0.05, 1e-300]),
    "power of a quantitative trait, every test, tail and approximation": dict(
        genotype=["additive", "recessive"], maf=[0.3], exposure=["binary"],
        exposure_prev=[0.4], or_ge=[1, 2], outcome=["quantitative"], beta_g=[0.1],
        beta_e=[0, 0.2], beta_ge=[-0.2, 0.3], nsubjects=[50, 400, 5000],
        test=["wald", "lrt", "score", "joint", "case-only"], tail=ALL_TAILS,
        approximation=["fixed", "local"]),
    "subjects of a quantitative trait at two levels": dict(
        k=[3, 5], probg=[0.2], outcome=["quantitative"], sd_residual=[1, 2.5],
        beta_ge=[0.1, 1e-5], power=[0.8], alpha=[0.05, 5e-8], test=["wald", "joint"]),
    "detectable beta_ge of a normal exposure": dict(
        genotype=["dominant"], maf=[0.1], exposure=["normal"], or_ge=[1.5],
        outcome=["quantitative"], nsubjects=[100, 100000], power=[0.8, 0.95],
        test=["wald", "score"], tail=ALL_TAILS),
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
    size = "ncases" in lists or "nsubjects" in lists
    effect = "ror" in lists or "beta_ge" in lists
    if size and effect:
        return "power"
    return "sample_size" if effect else "detectable_ror"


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
        named = keyword in ("genotype", "exposure", "test", "approximation", "tail", "true_genotype",
                            "outcome", "screen", "ge_independence")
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
    header, rows = table.rows([a for k, v in texts.items() for a in (option_of(k), v)])
    assert len(rows) == 3 * 4 * 3 * 2
    assert_columns_are_csv(header, rows, gxeplan.grid(**texts))


def test_grid_warns_with_the_planning_tools_note(table):
    lists = dict(k=[4], probg=[0.3], c=[1], or_e=[1.5], or_g=[2], ror=[0.5], ncases=[100],
                 tail=["upper"])
    note = table.run(cli_args(lists)).stderr
    assert note
    with pytest.warns(UserWarning) as caught:
        gxeplan.grid(**lists)
    assert [f"gxeplan-table: {w.message}\n" for w in caught] == [note]


SIMULATED = dict(k=[4], probg=[0.3], c=[1], or_e=[1.5], or_g=[2], ror=[1.5, 2],
                 ncases=[200, 600])


def test_a_simulated_grid_is_the_planning_tools(table):
    header, rows = table.rows(cli_args(SIMULATED) + ["--simulate", "300", "--seed", "11"])
    assert "sim_power" in header
    assert_columns_are_csv(header, rows, gxeplan.grid(**SIMULATED, simulate=300, seed=11))


SIMULATED_SIZE = dict(k=[4], probg=[0.3], c=[1], or_e=[1.5], or_g=[1.2], ror=[1, 2],
                      ncases=[50, 200], test=["wald", "score", "lrt", "joint", "case-only"])


def test_a_simulated_grid_with_its_size_is_the_planning_tools(table):
    header, rows = table.rows(cli_args(SIMULATED_SIZE) + ["--simulate", "200", "--seed", "5",
                                                          "--simulate-size"])
    assert "sim_size" in header and "sim_size_se" in header
    assert_columns_are_csv(header, rows, gxeplan.grid(**SIMULATED_SIZE, simulate=200, seed=5,
                                                      simulate_size=True))
    # Each design by itself, broadcast: the same rows of its own table.
    assert_columns_are_csv(header, rows, gxeplan.power(
        **designs_of(SIMULATED_SIZE, header, rows), simulate=200, seed=5, simulate_size=True))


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
