"""Every value the planning tool refuses raises ValueError with its message, word for word.

Each case is a call; the same arguments as a command line give the message expected.
"""

from __future__ import annotations

import decimal
import fractions
import math
import tracemalloc

import numpy as np
import pytest

import gxeplan
from planning_tool import cli_args

CARRIER = dict(k=4, probg=0.3, c=1, or_e=1.5, or_g=2)
BINARY = dict(genotype="additive", maf=0.2, exposure="binary", exposure_prev=0.4, c=1,
              or_e=1.5, or_g=2)
SOLVES = {
    gxeplan.power: dict(ncases=500, ror=2),
    gxeplan.sample_size: dict(power=0.8, ror=2),
    gxeplan.detectable_ror: dict(ncases=500, power=0.8),
}
# A quantitative trait's design, and the pairs of its solves.
TRAIT = dict(outcome="quantitative", genotype="additive", maf=0.3, exposure="binary",
             exposure_prev=0.4)
TRAIT_SOLVES = {
    gxeplan.power: dict(nsubjects=1000, beta_ge=0.1),
    gxeplan.sample_size: dict(power=0.8, beta_ge=0.1),
    gxeplan.detectable_ror: dict(nsubjects=1000, power=0.8),
}

# (what, function, design, changes): the design's arguments with the changes, or without
# those changed to None.
CASES = [
    ("k below 2", gxeplan.power, CARRIER, dict(k=1)),
    ("k not whole", gxeplan.power, CARRIER, dict(k=2.5)),
    ("k above 100", gxeplan.power, CARRIER, dict(k=101)),
    ("probg 0", gxeplan.power, CARRIER, dict(probg=0)),
    ("probg 1", gxeplan.sample_size, CARRIER, dict(probg=1)),
    ("c 0", gxeplan.power, CARRIER, dict(c=0)),
    ("c negative", gxeplan.detectable_ror, CARRIER, dict(c=-1)),
    ("or_e 0", gxeplan.power, CARRIER, dict(or_e=0)),
    ("or_g -0", gxeplan.power, CARRIER, dict(or_g=-0.0)),
    ("ror 0", gxeplan.power, CARRIER, dict(ror=0)),
    ("ncases 1", gxeplan.power, CARRIER, dict(ncases=1)),
    ("ncases not whole", gxeplan.detectable_ror, CARRIER, dict(ncases=100.5)),
    ("ncases 2^31", gxeplan.power, CARRIER, dict(ncases=2**31)),
    ("power 1", gxeplan.sample_size, CARRIER, dict(power=1)),
    ("power 0", gxeplan.detectable_ror, CARRIER, dict(power=0)),
    ("alpha 1", gxeplan.power, CARRIER, dict(alpha=1)),
    ("alpha too small for a critical value", gxeplan.power, CARRIER, dict(alpha=5e-324)),
    ("maf 1", gxeplan.power, BINARY, dict(maf=1)),
    ("exposure_prev 0", gxeplan.power, BINARY, dict(exposure_prev=0)),
    ("or_ge 0", gxeplan.power, BINARY, dict(or_ge=0)),
    ("a genotype model that is none", gxeplan.power, BINARY, dict(genotype="overdominant")),
    ("an exposure kind that is none", gxeplan.power, BINARY, dict(exposure="ordinal")),
    ("a test that is none", gxeplan.power, CARRIER, dict(test="efficient-score")),
    ("a tail that is none", gxeplan.power, CARRIER, dict(tail="two")),
    ("an empty name", gxeplan.power, CARRIER, dict(test="")),
    ("probg missing", gxeplan.power, CARRIER, dict(probg=None)),
    ("k missing", gxeplan.power, CARRIER, dict(k=None)),
    ("probg for the additive model", gxeplan.power, BINARY, dict(probg=0.3)),
    ("maf missing", gxeplan.power, BINARY, dict(maf=None)),
    ("maf for the carrier", gxeplan.power, CARRIER, dict(maf=0.2)),
    ("k for a binary exposure", gxeplan.power, BINARY, dict(k=4)),
    ("exposure_prev missing", gxeplan.power, BINARY, dict(exposure_prev=None)),
    ("exposure_prev for quantiles", gxeplan.power, CARRIER, dict(exposure_prev=0.5)),
    ("or_ge with quantiles", gxeplan.power, CARRIER, dict(or_ge=1.2)),
    ("case-only with or_ge other than 1", gxeplan.power, BINARY,
     dict(genotype="dominant", or_ge=1.5, test="case-only")),
    ("two_sided with a tail", gxeplan.power, CARRIER, dict(two_sided=True, tail="upper")),
    ("simulate 0", gxeplan.power, CARRIER, dict(simulate=0)),
    ("simulate not whole", gxeplan.power, CARRIER, dict(simulate=1.5)),
    ("simulate beyond the counts", gxeplan.power, CARRIER, dict(simulate=2**31)),
    ("simulate not a number", gxeplan.power, CARRIER, dict(simulate="many")),
    ("simulate NaN", gxeplan.power, CARRIER, dict(simulate=math.nan)),
    ("a seed without a simulation", gxeplan.power, CARRIER, dict(seed=3)),
    ("a negative seed", gxeplan.power, CARRIER, dict(simulate=10, seed=-1)),
    ("a seed beyond 64 bits", gxeplan.power, CARRIER, dict(simulate=10, seed=2**64)),
    ("c for a quantitative outcome", gxeplan.power, TRAIT, dict(c=1)),
    ("or_e for a quantitative outcome", gxeplan.sample_size, TRAIT, dict(or_e=1.5)),
    ("ror for a quantitative outcome", gxeplan.power, TRAIT, dict(ror=2)),
    ("ncases for a quantitative outcome", gxeplan.detectable_ror, TRAIT, dict(ncases=100)),
    ("nsubjects for a binary outcome", gxeplan.power, CARRIER, dict(nsubjects=100)),
    ("beta_ge for a binary outcome", gxeplan.sample_size, CARRIER, dict(beta_ge=0.1)),
    ("sd_residual for a binary outcome", gxeplan.power, CARRIER, dict(sd_residual=2)),
    ("nsubjects 4", gxeplan.power, TRAIT, dict(nsubjects=4)),
    ("nsubjects not whole", gxeplan.detectable_ror, TRAIT, dict(nsubjects=100.5)),
    ("sd_residual 0", gxeplan.power, TRAIT, dict(sd_residual=0)),
    ("beta_ge nan", gxeplan.power, TRAIT, dict(beta_ge=math.nan)),
    ("beta_g inf", gxeplan.power, TRAIT, dict(beta_g=math.inf)),
    ("an outcome that is none", gxeplan.power, TRAIT, dict(outcome="survival")),
    ("case-only for a quantitative outcome", gxeplan.power, TRAIT, dict(test="case-only")),
    ("wald-null for a quantitative outcome", gxeplan.sample_size, TRAIT,
     dict(test="wald-null")),
    ("joint with one tail for a quantitative outcome", gxeplan.power, TRAIT,
     dict(test="joint", tail="lower")),
]
NUMBERS = ["k", "probg", "c", "or_e", "or_g", "alpha"]
for keyword in NUMBERS:
    for bad in (math.nan, math.inf, -math.inf):
        for function, solve in SOLVES.items():
            CASES.append((f"{keyword} {bad} in {function.__name__}", function, CARRIER,
                          {keyword: bad}))
for function, solve in SOLVES.items():
    for keyword in solve:
        CASES.append((f"{keyword} nan in {function.__name__}", function, CARRIER,
                      {keyword: math.nan}))
for keyword in ["maf", "exposure_prev", "or_ge"]:
    CASES.append((f"{keyword} inf", gxeplan.power, BINARY, {keyword: math.inf}))


def arguments_of(function, design, changes) -> dict:
    pairs = TRAIT_SOLVES if design.get("outcome") == "quantitative" else SOLVES
    arguments = {**design, **pairs[function], **changes}
    return {k: v for k, v in arguments.items() if v is not None}


@pytest.mark.parametrize("what, function, design, changes", CASES, ids=[c[0] for c in CASES])
def test_refused_with_the_planning_tools_message(table, what, function, design, changes):
    arguments = arguments_of(function, design, changes)
    expected = table.message(cli_args(arguments))
    with pytest.raises(ValueError) as raised:
        function(**arguments)
    assert str(raised.value) == expected


@pytest.mark.parametrize("what, function, design, changes", CASES, ids=[c[0] for c in CASES])
def test_grid_refuses_the_same_lists_alike(table, what, function, design, changes):
    arguments = arguments_of(function, design, changes)
    with pytest.raises(ValueError) as raised:
        gxeplan.grid(**arguments)
    assert str(raised.value) == table.message(cli_args(arguments))


# A function asks for its own solve: without its pair it says which pair that is, for the
# outcome given, where the planning tool (which chooses the solve by the pair) asks for two.
@pytest.mark.parametrize("function, design, arguments, expected", [
    (gxeplan.power, TRAIT, dict(nsubjects=1000), "the power needs --nsubjects and --beta-ge"),
    (gxeplan.sample_size, TRAIT, dict(power=0.8), "the sample size needs --power and --beta-ge"),
    (gxeplan.detectable_ror, TRAIT, dict(),
     "the detectable beta-ge needs --nsubjects and --power"),
    (gxeplan.power, CARRIER, dict(ror=2), "the power needs --ncases and --ror"),
    (gxeplan.detectable_ror, CARRIER, dict(ncases=500), "the detectable ROR needs --ncases and --power"),
])
def test_a_solve_without_its_pair_names_the_pair(function, design, arguments, expected):
    with pytest.raises(ValueError) as raised:
        function(**design, **arguments)
    assert str(raised.value) == expected


def test_the_first_design_refused_gives_the_message(table):
    ncases = np.array([100, 200, math.nan, 300, 0.5])
    ror = np.array([2, 2, 2, 0, 2])
    with pytest.raises(ValueError) as raised:
        gxeplan.power(ncases=ncases, ror=ror, **CARRIER)
    assert str(raised.value) == table.message(cli_args({**CARRIER, "ncases": math.nan, "ror": 2}))
    assert str(raised.value) == "--ncases: 'nan' is not a number"


def test_a_name_holding_a_list_is_one_design_per_name():
    with pytest.raises(ValueError, match=r"^--test takes one value for each design$"):
        gxeplan.power(ncases=500, ror=2, test=["wald", "wald,lrt"], **CARRIER)


GRID_CASES = [
    ("all three of ncases, ror and power", dict(ncases=100, ror=2, power=0.8)),
    ("only one of them", dict(ncases=100)),
    ("a range that runs backwards", dict(ncases="500:100:100", ror=2)),
    ("a range with no step", dict(ncases="100:500:0", ror=2)),
    ("a range of too many values", dict(ncases="2:20000000:1", ror=2)),
    ("a grid of too many rows", dict(ncases="2:10001:1", ror="1:3:0.001")),
    ("an empty list", dict(ncases=[], ror=2)),
    ("an empty item", dict(ncases="100,,200", ror=2)),
    ("a text that is no number", dict(ncases="many", ror=2)),
    ("a number out of range", dict(ncases=10**400, ror=2)),
    ("an exposure list", dict(ncases=100, ror=2, exposure="quantiles,binary")),
    ("the carrier listed with other models",
     dict(ncases=100, ror=2, genotype=["carrier", "dominant"])),
]


@pytest.mark.parametrize("what, lists", GRID_CASES, ids=[c[0] for c in GRID_CASES])
def test_grid_refuses_what_the_planning_tool_refuses(table, what, lists):
    arguments = {**CARRIER, **lists}
    with pytest.raises(ValueError) as raised:
        gxeplan.grid(**arguments)
    assert str(raised.value) == table.message(cli_args(arguments))


def test_values_that_are_no_numbers_raise_value_error_naming_the_option():
    for bad in ("many", 1 + 2j, [1, "x"]):
        with pytest.raises(ValueError, match=r"^--ror: "):
            gxeplan.power(ncases=500, ror=bad, **CARRIER)
    with pytest.raises(ValueError, match=r"^--ncases: "):
        gxeplan.power(ncases=10**400, ror=2, **CARRIER)


# Values Python or NumPy would quietly read as something else (True as 1, a date as its
# days since 1970, what a mask hides, "no" as true, a name cut at its NUL), each refused
# by the broadcasting functions and by grid() as the planning tool refuses the text of
# it: (what, changes to a power design, the command line of that text, or the message
# itself where no command line can hold it).
FACE_INPUTS = [
    ("True as a number", dict(ror=True), ["--ror", "True"]),
    ("NumPy's True as a number", dict(ror=np.bool_(True)), ["--ror", "True"]),
    ("booleans as numbers", dict(ror=np.array([True, False])), ["--ror", "True"]),
    ("a date as a number", dict(ncases=np.datetime64("2020-01-01")),
     ["--ncases", "numpy.datetime64('2020-01-01')"]),
    ("a time span as a number", dict(ncases=np.timedelta64(500)),
     ["--ncases", "numpy.timedelta64(500)"]),
    ("a number a mask hides", dict(ncases=np.ma.masked_array([500, 1], mask=[False, True])),
     ["--ncases", "masked"]),
    ("None among numbers", dict(ncases=[500, None]), ["--ncases", "None"]),
    ("a set as numbers", dict(ncases={500}), ["--ncases", "{500}"]),
    ("a complex number", dict(ror=1 + 2j), ["--ror", "(1+2j)"]),
    ("a number's text ending in NUL", dict(ncases="500\0"), "--ncases: '500\\x00' is not a number"),
    ("a name ending in NUL", dict(test="wald\0"),
     "--test: 'wald\\x00' is not one of wald-null, wald, lrt, case-only, score, joint, eb"),
    ("a name holding a lone surrogate", dict(test="wald\ud800"), ["--test", "wald\\ud800"]),
    ("bytes as a name", dict(test=b"wald"), ["--test", "b'wald'"]),
    ("True as a name", dict(tail=True), ["--tail", "True"]),
    ("a name a mask hides", dict(test=np.ma.masked_array(["wald", "lrt"], mask=[False, True])),
     ["--test", "masked"]),
    ("a text as two_sided", dict(two_sided="no"), "two_sided must be True or False"),
    ("the text False as two_sided", dict(two_sided="False"), "two_sided must be True or False"),
    ("0 as two_sided", dict(two_sided=0), "two_sided must be True or False"),
    ("True as simulate", dict(simulate=True), ["--simulate", "True"]),
    ("a list as simulate", dict(simulate=[3]), ["--simulate", "[3]"]),
    ("True as a seed", dict(simulate=10, seed=True), ["--simulate", "10", "--seed", "True"]),
]


@pytest.mark.parametrize("function", [gxeplan.power, gxeplan.grid], ids=lambda f: f.__name__)
@pytest.mark.parametrize("what, changes, expected", FACE_INPUTS,
                         ids=[c[0] for c in FACE_INPUTS])
def test_values_that_mean_nothing_are_refused_in_the_planning_tools_words(
        table, function, what, changes, expected):
    design = {**CARRIER, **SOLVES[gxeplan.power]}
    if isinstance(expected, list):
        rest = {k: v for k, v in design.items() if k not in changes}
        expected = table.message(cli_args(rest) + expected)
    with pytest.raises(ValueError) as raised:
        function(**{**design, **changes})
    assert str(raised.value) == expected


def test_numbers_in_every_form_python_holds_them_are_their_values(table):
    """Python's and NumPy's integers and reals, fractions, decimals, and texts read as the
    planning tool reads them, are the values they hold."""
    expected = gxeplan.power(ncases=[500, 1000], ror=[2, 1.5], **CARRIER)
    for ncases, ror in [
        ([np.int16(500), 1000.0], [np.float32(2), fractions.Fraction(3, 2)]),
        ([decimal.Decimal("500"), "1e3"], ["2", " 1.5"]),
        (np.array(["500", "1000"]), np.ma.masked_array([2, 1.5], mask=[False, False])),
        ([True + 499, 1000], np.array([2, 1.5], dtype=object)),
    ]:
        got = gxeplan.power(ncases=ncases, ror=ror, **CARRIER)
        assert all(np.array_equal(got[name], expected[name]) for name in expected), (ncases, ror)
    with pytest.raises(ValueError, match=r"^--ncases takes one value for each design$"):
        gxeplan.power(ncases="100,200", ror=2, **CARRIER)


class Strange:
    """An object whose text is long and moves a terminal's cursor."""

    def __repr__(self) -> str:
        return "\x1b[31m" + "x" * 10**6 + "\n"


# The module's messages show what they quote on one line and briefly, however long or
# strange it is: (what, changes to a power design, the message).
SHOWN_MESSAGES = [
    ("control characters in a name", dict(test="wald\nnull\x1b[31mRED"),
     "--test: 'wald\\nnull\\x1b[31mRED' is not one of wald-null, wald, lrt, case-only, score, joint, eb"),
    ("a long strange object as a number", dict(ror=Strange()),
     "--ror: '\\x1b[31m" + "x" * 32 + "...' is not a number"),
    ("a long strange object as simulate", dict(simulate=Strange()),
     "--simulate: '\\x1b[31m" + "x" * 32 + "...' is not a number"),
    ("a long text as a number", dict(ncases="9" * 10**6),
     "--ncases: '" + "9" * 40 + "...' is out of range"),
]


@pytest.mark.parametrize("function", [gxeplan.power, gxeplan.grid], ids=lambda f: f.__name__)
@pytest.mark.parametrize("what, changes, expected", SHOWN_MESSAGES,
                         ids=[c[0] for c in SHOWN_MESSAGES])
def test_messages_show_values_escaped_and_cut(function, what, changes, expected):
    with pytest.raises(ValueError) as raised:
        function(**{**CARRIER, **SOLVES[gxeplan.power], **changes})
    assert str(raised.value) == expected


MAX_ROWS = gxeplan._core.MAX_ROWS
TOO_MANY_VALUES = f"more than {MAX_ROWS} values"

# Arguments too large for any table, each refused from its size before anything of it is
# converted or copied: (what, function, the arguments past a power design's, made when the
# case runs, and the message, or None for the planning tool's of a grid of too many rows).
# Broadcast views and repeated lists take no memory of their own.
TOO_LARGE = [
    ("an array of 10**7 + 1 numbers", gxeplan.power,
     lambda: dict(ncases=np.broadcast_to(500.0, (MAX_ROWS + 1,))), "--ncases: " + TOO_MANY_VALUES),
    ("a list of 10**7 + 1 numbers", gxeplan.power,
     lambda: dict(ror=[2.0] * (MAX_ROWS + 1)), "--ror: " + TOO_MANY_VALUES),
    ("nested lists of 10**7 + 10 numbers", gxeplan.power,
     lambda: dict(ror=[[2.0] * 10] * (MAX_ROWS // 10 + 1)), "--ror: " + TOO_MANY_VALUES),
    ("10**7 + 1 names", gxeplan.power,
     lambda: dict(test=np.broadcast_to("wald", (MAX_ROWS + 1,))), None),
    ("10**6 by 10**6 designs", gxeplan.power,
     lambda: dict(ncases=np.broadcast_to(500.0, (10**6, 1)), ror=np.broadcast_to(2.0, (10**6,))),
     None),
    ("a grid's list of 10**7 + 1 numbers", gxeplan.grid,
     lambda: dict(ncases=np.broadcast_to(500.0, (MAX_ROWS + 1,))), "--ncases: " + TOO_MANY_VALUES),
    ("a grid's lists of 10**6 crossed", gxeplan.grid,
     lambda: dict(ncases=[500] * 10**6, ror=[2.0] * 10**6), None),
]


def test_too_many_values_is_the_planning_tools_message_for_a_list():
    with pytest.raises(ValueError) as raised:
        gxeplan.grid(ncases=",".join(["500"] * (MAX_ROWS + 1)), ror=2, **CARRIER)
    assert str(raised.value) == "--ncases: " + TOO_MANY_VALUES


@pytest.mark.parametrize("what, function, arguments, expected", TOO_LARGE,
                         ids=[c[0] for c in TOO_LARGE])
def test_arguments_too_large_for_a_table_are_refused_before_they_are_converted(
        table, what, function, arguments, expected):
    if expected is None:
        expected = table.message(cli_args({**CARRIER, "ncases": "2:10001:1", "ror": "1:3:0.001"}))
    changes = arguments()
    tracemalloc.start()
    try:
        with pytest.raises(ValueError) as raised:
            function(**{**CARRIER, **SOLVES[gxeplan.power], **changes})
        peak = tracemalloc.get_traced_memory()[1]
    finally:
        tracemalloc.stop()
    assert str(raised.value) == expected
    # Nothing in proportion to the arguments: a copy of them would be 8 MB and more.
    assert peak < 2**20


def test_arrays_that_do_not_broadcast_raise_value_error():
    with pytest.raises(ValueError):
        gxeplan.power(ncases=[100, 200], ror=[1, 2, 3], **CARRIER)


EXTREMES = [0.0, -0.0, 5e-324, 1e-300, 0.5, 1.0, 2.0, 1e6, 1e300, 1.7976931348623157e308,
            -1.0, 2.0**31, 2.0**63]


@pytest.mark.parametrize("function", list(SOLVES), ids=lambda f: f.__name__)
def test_extreme_values_give_an_error_or_a_result_never_a_nan(function):
    """Each parameter in turn through extreme values: a ValueError, or results whose
    figures are finite wherever the status is ok."""
    design = {**CARRIER, **SOLVES[function]}
    for keyword in design:
        for value in EXTREMES:
            try:
                got = function(**{**design, keyword: [value, design[keyword]]})
            except ValueError:
                continue
            ok = got["status"] == "ok"
            for name in ("power", "ror", "ncases", "total"):
                assert np.all(np.isfinite(np.asarray(got[name], dtype=float)[ok])), (keyword, value)
            assert np.all((got["power"][ok] >= 0) & (got["power"][ok] <= 1))

