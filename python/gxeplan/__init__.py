"""Power and sample size of studies of gene-environment interaction: case-control studies,
and quantitative traits (``outcome="quantitative"``) in a sample of the population.

The numbers of the planning tool ``gxeplan-table``, bit for bit, from Python:

* :func:`power`, :func:`sample_size` and :func:`detectable_ror` broadcast their arguments
  as NumPy functions do: each element of the broadcast shape is one study design, solved
  as ``gxeplan-table`` solves a table of that design alone;
* :func:`grid` crosses lists of values exactly as ``gxeplan-table`` crosses its options,
  rows in its order.

Each returns the columns of ``gxeplan-table --format csv``, by name. A value the planning
tool refuses raises :class:`ValueError` with its message, naming its option
(``--ror: 0 is not a valid value (ror > 0)``).
"""

from __future__ import annotations

import decimal
import math
import numbers
from typing import Any, Dict, Optional, Sequence, Union

import numpy as np
from numpy.typing import ArrayLike

from . import _core

try:
    from importlib.metadata import PackageNotFoundError, version as _version

    __version__ = _version("gxeplan")
except PackageNotFoundError:  # run from a build directory, not installed
    __version__ = "unknown"

__all__ = ["power", "sample_size", "detectable_ror", "grid", "Columns"]

#: The columns of a result by name, in the planning tool's order.
Columns = Dict[str, Any]
#: Names of a genotype model, an exposure kind, a test or a tail, one per design.
Names = Union[str, Sequence[str], np.ndarray]
#: A list of the planning tool: a number, numbers, or its text ("100:1000:100").
ListLike = Union[str, float, Sequence[Union[str, float]], np.ndarray]

_NAMED = {keyword for keyword, named in _core.parameters() if named}
#: The most rows of a table, and so values of an option and designs of a call.
_MAX_ROWS = _core.MAX_ROWS
_TOO_MANY_ROWS = f"the grid has more than {_MAX_ROWS} rows; give fewer values"
# Kinds NumPy or Python would take for numbers, which mean none: True as 1, a date as its
# days since 1970.
_NOT_NUMBERS = (bool, np.bool_, np.datetime64, np.timedelta64)
# An element hidden by a masked array's mask.
_MASKED = object()


def _utf8(text: str) -> bytes:
    """A str as the C++ side reads it, in UTF-8; a lone surrogate, which UTF-8 cannot
    hold, written as its escape (and so refused as no name and no number)."""
    return text.encode("utf-8", "backslashreplace")


def _text_of(item: Any) -> str:
    """An element that is no number or name as a message shows it, and as the planning
    tool would read it: it reads as neither."""
    if item is _MASKED or item is np.ma.masked:
        return "masked"
    if isinstance(item, (bool, np.bool_)):
        return str(bool(item))
    return item if isinstance(item, str) else repr(item)


def _not_a_number(keyword: str, item: Any) -> ValueError:
    # In the planning tool's words for a text that is no number.
    shown = _core.shown(_utf8(_text_of(item)))
    return ValueError(f"{_core.option(keyword)}: '{shown}' is not a number")


def _size(value: Any) -> int:
    """The number of elements of an argument, without converting it: an array's size, or
    the lengths of a nested sequence along its first elements (NumPy refuses a ragged one
    when it converts it). Past _MAX_ROWS it is only known to be larger."""
    if isinstance(value, (str, bytes)):
        return 1
    shape = getattr(value, "shape", None)
    if isinstance(shape, tuple):
        return math.prod(shape)
    size = 1
    while isinstance(value, (list, tuple, range)):
        size *= len(value)
        if size == 0 or size > _MAX_ROWS:
            return size
        value = value[0]
        if isinstance(value, np.ndarray):
            return size * value.size
    return size


def _objects(value: Any) -> np.ndarray:
    """An argument as an array of the objects given: a str with every character (NumPy's
    own strings drop trailing NULs), an element a mask hides as _MASKED."""
    if isinstance(value, np.ma.MaskedArray):
        objects = np.ma.getdata(value).astype(object)
        objects[np.ma.getmaskarray(value)] = _MASKED
        return objects
    if isinstance(value, np.ndarray):
        return value.astype(object)
    return np.array(value, dtype=object)


def _number(keyword: str, item: Any) -> float:
    if isinstance(item, str):
        return _core.read_number(keyword, _utf8(item))
    if isinstance(item, _NOT_NUMBERS) or not isinstance(item, (numbers.Real, decimal.Decimal)):
        raise _not_a_number(keyword, item)
    try:
        return float(item)
    except (OverflowError, ValueError):  # 10**400, Decimal("sNaN"): the tool's message
        return _core.read_number(keyword, _utf8(str(item)))


def _numbers(keyword: str, value: Any) -> np.ndarray:
    """The values of a number parameter as float64, the caller's array itself when it is
    one. Integers and reals are numbers; a text is read as the planning tool reads its
    option; True, a date, a value a mask hides, None or a complex number is refused."""
    if isinstance(value, np.ma.MaskedArray) and not np.ma.getmaskarray(value).any():
        value = np.ma.getdata(value)
    if not isinstance(value, np.ma.MaskedArray):
        try:
            array = value if isinstance(value, np.ndarray) else np.asarray(value)
        except (TypeError, ValueError, OverflowError):
            array = None  # a ragged list, or objects NumPy cannot hold: one by one
        if array is not None and array.dtype.kind in "iuf":
            return array.astype(np.float64, copy=False)
    objects = _objects(value)
    flat = np.fromiter((_number(keyword, item) for item in objects.flat), np.float64,
                       objects.size)
    return flat.reshape(objects.shape)


def _names(value: Any) -> np.ndarray:
    """The names of a named parameter, as str; an element that is no str becomes a text
    that is no name, which the planning tool then refuses."""
    if (isinstance(value, np.ndarray) and not isinstance(value, np.ma.MaskedArray)
            and value.dtype.kind == "U"):
        return value
    objects = _objects(value)
    names = np.empty(objects.shape, dtype=object)
    names.flat[:] = [_text_of(item) for item in objects.flat]
    return names


def _flag(keyword: str, value: Any) -> bool:
    if not isinstance(value, (bool, np.bool_)):
        raise ValueError(f"{keyword} must be True or False")
    return bool(value)


def _count_text(value: Any) -> Optional[bytes]:
    """The text of --simulate or --seed: an integer exactly as it is written, a real as
    its shortest text; anything else as a text the planning tool refuses."""
    if value is None:
        return None
    if isinstance(value, np.ndarray) and value.ndim == 0 and not isinstance(
            value, np.ma.MaskedArray):
        value = value[()]
    if isinstance(value, str):
        return _utf8(value)
    if isinstance(value, _NOT_NUMBERS) or not isinstance(value, (numbers.Real, decimal.Decimal)):
        return _utf8(_text_of(value))
    if isinstance(value, (int, np.integer)):
        return str(int(value)).encode()
    try:
        return _core.shortest(float(value)).encode()
    except OverflowError:
        return str(value).encode()


def _settings(given: Dict[str, Any]) -> Dict[str, Any]:
    """The settings' arguments as the planning tool takes them: a flag True or False, the
    others as the text of their option, or None."""
    return {argument["keyword"]: _flag(argument["keyword"], given[argument["keyword"]])
            if argument["default"] is False else _count_text(given[argument["keyword"]])
            for argument in _ARGUMENTS if argument["setting"]}


def _designs(parameters: Dict[str, Any], settings: Dict[str, Any], solve: str) -> Columns:
    # Counted before anything is converted, in the planning tool's order of its options:
    # 10**8 numbers are refused at once, not after gigabytes of copies.
    arrays: Dict[str, np.ndarray] = {}
    too_many_rows = False
    for keyword, value in parameters.items():
        if value is None:
            continue
        if _size(value) > _MAX_ROWS:
            # Names have no limit of their own, as on the command line: only the rows.
            if keyword in _NAMED:
                too_many_rows = True
                continue
            raise ValueError(f"{_core.option(keyword)}: more than {_MAX_ROWS} values")
        arrays[keyword] = _names(value) if keyword in _NAMED else _numbers(keyword, value)
    if too_many_rows:
        raise ValueError(_TOO_MANY_ROWS)
    shape = np.broadcast_shapes(*(a.shape for a in arrays.values()))
    count = math.prod(shape)
    if count > _MAX_ROWS:
        raise ValueError(_TOO_MANY_ROWS)
    numbers: Dict[str, np.ndarray] = {}
    names: Dict[str, tuple] = {}
    for keyword, array in arrays.items():
        if keyword in _NAMED:
            distinct, index = np.unique(array, return_inverse=True)
            array = index.astype(np.uint32).reshape(array.shape)
        # One value for every design is passed once; NumPy copies the others out of their
        # broadcast views, in the order of the shape. Copies always: the solve reads them
        # without the GIL, while another thread may write the caller's arrays.
        if array.size == 1:
            flat = np.array(array.reshape(1))
        else:
            flat = np.array(np.broadcast_to(array, shape), order="C").reshape(-1)
        if keyword in _NAMED:
            names[keyword] = ([_utf8(str(n)) for n in distinct], flat)
        else:
            numbers[keyword] = flat
    columns = _core.solve_designs(count, numbers, names, settings, solve)
    return {name: column.reshape(shape)[()] for name, column in columns.items()}


# The arguments of every solve come from the planner's table of parameters (_core), so
# that the functions, their signatures and their documentation say what gxeplan-table
# takes: a parameter added there is an argument here.
_ARGUMENTS = _core.arguments()
_SOLVES = {solve["name"]: solve for solve in _core.solves()}
# The parameters of the sample's size and of the interaction, whichever the outcome takes.
_SIZES, _EFFECTS = (set(role) for role in _SOLVES["power"]["roles"])
# The parameters in the planning tool's order of its rows, as its options are read.
_GRID_ORDER = [keyword for keyword, _ in _core.parameters()]


def _rest(doc: str) -> str:
    """A doc of the table as reStructuredText: code between backquotes as a literal."""
    return doc.replace("`", "``")


def _wrapped(text: str, indent: str = "    ", width: int = 88) -> str:
    import textwrap

    return textwrap.fill(text, width, initial_indent=indent, subsequent_indent=indent,
                         break_on_hyphens=False, break_long_words=False)


def _entry(keyword: str, kind: str, optional: bool, doc: str) -> str:
    return f"{keyword} : {kind}{', optional' if optional else ''}\n{_wrapped(_rest(doc))}"


def _kind(argument: Dict[str, Any], grid: bool) -> str:
    if argument["setting"]:
        return "bool" if argument["default"] is False else "int"
    if grid:
        return "list or str"
    return "str or array of str" if argument["named"] else "array_like"


def _annotation(argument: Dict[str, Any], grid: bool) -> Any:
    if argument["setting"]:
        return bool if argument["default"] is False else Optional[int]
    if grid:
        return Optional[ListLike]
    kind = Names if argument["named"] else ArrayLike
    return kind if argument["required"] or argument["default"] is not None else Optional[kind]


_RETURNS_DOC = """
    Returns
    -------
    dict of str to ndarray
        The columns of ``gxeplan-table --format csv``, in its order, each of the broadcast
        shape (NumPy scalars when every argument is a scalar). Whole numbers are int64,
        reals float64, ``sparse`` bool and names str; a column with designs that have no
        value there (``status`` is not ``"ok"``) is float64 with NaN for them.

    Raises
    ------
    ValueError
        A value the planning tool refuses, with its message; a value that is no number
        (True, a date, a masked value, None) or no name, in its words; arrays that do
        not broadcast together; more than 10,000,000 values or designs, refused before
        they are converted.
"""


def _solve_function(name: str, summary: str, examples: str) -> Any:
    """The broadcasting function of the solve name, its signature and documentation from
    the planner's tables."""
    import inspect

    keyword_only = inspect.Parameter.KEYWORD_ONLY
    # The pair that chooses the solve: the binary outcome's two (ncases and ror for the
    # power), or the quantitative one's (nsubjects and beta_ge); the others left None.
    parameters = [inspect.Parameter(keyword, keyword_only, default=None,
                                    annotation=Optional[ArrayLike])
                  for keyword, _ in _SOLVES[name]["pair"]]
    entries = [_entry(keyword, "array_like", True, doc) for keyword, doc in _SOLVES[name]["pair"]]
    for argument in _ARGUMENTS:
        required = argument["required"]
        default = inspect.Parameter.empty if required else argument["default"]
        parameters.append(inspect.Parameter(argument["keyword"], keyword_only, default=default,
                                            annotation=_annotation(argument, False)))
        entries.append(_entry(argument["keyword"], _kind(argument, False), not required,
                              argument["doc"]))
    signature = inspect.Signature(parameters, return_annotation=Columns)

    def solve(**arguments: Any) -> Columns:
        bound = signature.bind(**arguments)
        bound.apply_defaults()
        given = bound.arguments
        settings = _settings(given)
        return _designs({k: given[k] for k in _GRID_ORDER if k in given}, settings, name)

    solve.__name__ = solve.__qualname__ = name
    solve.__signature__ = signature  # type: ignore[attr-defined]
    solve.__doc__ = (summary + "\n\n    Parameters\n    ----------\n    " +
                     "\n    ".join(e.replace("\n", "\n    ") for e in entries) + "\n\n    " +
                     _RETURNS_DOC.strip() + "\n\n    Examples\n    --------\n" + examples)
    return solve


power = _solve_function(
    "power",
    """The power of the interaction test at each design, broadcasting the arguments.

    Give ``ncases`` and ``ror`` for a case-control study, ``nsubjects`` and ``beta_ge`` with
    ``outcome="quantitative"`` for a quantitative trait.""",
    """    >>> import numpy as np, gxeplan
    >>> r = gxeplan.power(ncases=[200, 500], ror=2, k=4, probg=0.3, c=1, or_e=1.5, or_g=2)
    >>> r["power"].round(5).tolist()
    [0.22354, 0.47684]
    >>> r = gxeplan.power(nsubjects=[1000, 2000], beta_ge=0.2, outcome="quantitative",
    ...                   genotype="additive", maf=0.3, exposure="binary", exposure_prev=0.4)
    >>> r["power"].round(5).tolist()
    [0.5164, 0.80896]
    """)

sample_size = _solve_function(
    "sample_size",
    """The numbers of cases and controls that reach the power at each design, broadcasting.

    The calculator's sample-size search: ``ncases``, ``ncontrols`` and ``total`` are the
    counts found, ``power`` the power they reach and ``target`` the power asked for. For a
    quantitative trait (``beta_ge`` in place of ``ror``), ``nsubjects`` is the fewest
    subjects whose power reaches the target.""",
    """    >>> import gxeplan
    >>> r = gxeplan.sample_size(power=0.8, ror=[1.5, 2], k=4, probg=0.3, c=1, or_e=1.5, or_g=2)
    >>> r["ncases"].tolist(), r["status"].tolist()
    ([3091, 1080], ['ok', 'ok'])
    """)

detectable_ror = _solve_function(
    "detectable_ror",
    """The smallest interaction whose power reaches the target at each design, broadcasting.

    ``ror`` is the smallest ROR above 1 whose power at ``ncases`` reaches ``power`` (for
    the lower tail the largest below 1), searched up to 1e6 (down to 1e-6); ``power`` is
    the power there and ``target`` the power asked for. For a quantitative trait
    (``nsubjects`` in place of ``ncases``) ``beta_ge`` is the smallest interaction of the
    tail's sign (negative for the lower tail) whose power reaches the target.""",
    """    >>> import gxeplan
    >>> r = gxeplan.detectable_ror(ncases=[500, 1000], power=0.8, k=4, probg=0.3, c=1,
    ...                            or_e=1.5, or_g=2)
    >>> r["ror"].round(4).tolist()
    [2.826, 2.0568]
    """)


def _list_text(keyword: str, value: Any) -> bytes:
    """The text of an option of the planning tool: a str as it is, items joined."""
    if isinstance(value, str):
        return _utf8(value)
    return ",".join(_item_text(keyword, item) for item in _objects(value).flat).encode(
        "utf-8", "backslashreplace")


def _item_text(keyword: str, item: Any) -> str:
    if isinstance(item, str):
        return item
    if keyword in _NAMED or isinstance(item, _NOT_NUMBERS) or not isinstance(
            item, (numbers.Real, decimal.Decimal)):
        return _text_of(item)  # a text the planning tool refuses, in its words
    if isinstance(item, (int, np.integer)):
        return str(int(item))  # read as the planning tool reads it, even beyond a double
    try:
        return _core.shortest(float(item))
    except OverflowError:
        return str(item)


def _grid_texts(lists: Dict[str, Any]) -> Dict[str, bytes]:
    """The options' texts, each sequence counted before it is written out, as the
    planning tool counts its lists: a list of 10**8 numbers is refused at once."""
    given = {k: v for k, v in lists.items() if v is not None}
    rows = 1
    for keyword, value in given.items():
        if isinstance(value, str):
            continue  # counted by the planning tool
        size = _size(value)
        if keyword not in _NAMED and size > _MAX_ROWS:
            raise ValueError(f"{_core.option(keyword)}: more than {_MAX_ROWS} values")
        # The target power of a chart is no part of the rows.
        if not (keyword == "power" and _SIZES & given.keys() and _EFFECTS & given.keys()):
            rows = min(rows * size, _MAX_ROWS + 1)
    if rows > _MAX_ROWS:
        raise ValueError(_TOO_MANY_ROWS)
    return {k: _list_text(k, v) for k, v in given.items()}


def _grid_function() -> Any:
    """grid(), its signature and documentation from the planner's tables."""
    import inspect

    keyword_only = inspect.Parameter.KEYWORD_ONLY
    pairs = {keyword for solve in _SOLVES.values() for keyword, _ in solve["pair"]}
    parameters = [inspect.Parameter(k, keyword_only, default=None, annotation=Optional[ListLike])
                  for k in _GRID_ORDER if k in pairs]
    entries = []
    for argument in _ARGUMENTS:
        parameters.append(inspect.Parameter(argument["keyword"], keyword_only,
                                            default=argument["default"],
                                            annotation=_annotation(argument, True)))
        entries.append(_entry(argument["keyword"], _kind(argument, True), True, argument["doc"]))
    signature = inspect.Signature(parameters, return_annotation=Any)

    def grid(**arguments: Any) -> Any:
        bound = signature.bind(**arguments)
        bound.apply_defaults()
        given = bound.arguments
        lists = {k: given[k] for k in _GRID_ORDER if k in given}
        settings = _settings(given)
        columns, notes = _core.solve_grid(_grid_texts(lists), settings)
        if notes:
            import warnings

            for note in notes:
                warnings.warn(note, UserWarning, stacklevel=2)
        try:
            import pandas
        except ImportError:
            return columns
        return pandas.DataFrame(columns)

    grid.__signature__ = signature  # type: ignore[attr-defined]
    grid.__doc__ = _GRID_DOC.format(parameters="\n    ".join(
        e.replace("\n", "\n    ") for e in entries))
    return grid


_GRID_DOC = """A planning table: every combination of the lists, as ``gxeplan-table`` crosses them.

    Each argument is an option of ``gxeplan-table``: a number, a sequence of numbers (or
    names), or the option's own text, such as ``"100:1000:100"`` or
    ``"0.1,0.2:0.4:0.1"``. Two of ``ncases``, ``ror`` and ``power`` choose the solve as
    they do there: ``ncases`` and ``ror`` the power, ``power`` and ``ror`` the sample size,
    ``ncases`` and ``power`` the detectable ROR; for ``outcome="quantitative"``,
    ``nsubjects`` and ``beta_ge`` in place of ``ncases`` and ``ror``. Rows come in the
    planning tool's order, the last parameter varying fastest; a one-sided test pointing
    away from an interaction given warns as the planning tool notes it.

    Parameters
    ----------
    ncases, ror, power, nsubjects, beta_ge : list, optional
        Number of cases, ratio of odds ratios, power to be achieved, number of subjects and
        interaction of a quantitative trait: two of them.
    {parameters}

    Returns
    -------
    pandas.DataFrame or dict of str to ndarray
        The table of ``gxeplan-table --format csv``, its columns typed as by
        :func:`power`: a DataFrame when pandas is installed, its columns otherwise.

    Raises
    ------
    ValueError
        A value or a combination of options the planning tool refuses, with its message.

    Examples
    --------
    >>> import gxeplan
    >>> t = gxeplan.grid(ncases="200:600:200", ror=[1.5, 2], k=4, probg=0.3, c=1, or_e=1.5,
    ...                  or_g=2)
    >>> t["ncases"].tolist(), t["power"].round(5).tolist()
    ([200, 400, 600, 200, 400, 600], [0.1089, 0.1709, 0.23359, 0.22354, 0.39732, 0.54965])
    """

grid = _grid_function()
