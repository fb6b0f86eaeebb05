"""Power and sample size of case-control studies of gene-environment interaction.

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

import math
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


def _numbers(keyword: str, value: Any) -> np.ndarray:
    if np.iscomplexobj(value):
        raise ValueError(f"{_core.option(keyword)}: a complex number is not a real one")
    try:
        return np.asarray(value, dtype=np.float64)
    except (TypeError, ValueError, OverflowError) as error:
        raise ValueError(f"{_core.option(keyword)}: {error}") from None


def _names(value: Any) -> np.ndarray:
    names = np.asarray(value)
    return names if names.dtype.kind == "U" else names.astype(str)


def _count_text(value: Any) -> Optional[str]:
    """The text of --simulate or --seed: an integer exactly as it is written."""
    if value is None or isinstance(value, str):
        return value
    if isinstance(value, (int, np.integer)):
        return str(int(value))
    return _core.shortest(float(value))


def _designs(parameters: Dict[str, Any], two_sided: bool, simulate: Any, seed: Any) -> Columns:
    given = {k: v for k, v in parameters.items() if v is not None}
    arrays = {k: _names(v) if k in _NAMED else _numbers(k, v) for k, v in given.items()}
    shape = np.broadcast_shapes(*(a.shape for a in arrays.values()))
    count = math.prod(shape)
    numbers: Dict[str, np.ndarray] = {}
    names: Dict[str, tuple] = {}
    for keyword, array in arrays.items():
        if keyword in _NAMED:
            distinct, index = np.unique(array, return_inverse=True)
            array = index.astype(np.uint32).reshape(array.shape)
        # One value for every design is passed once; NumPy copies the others out of their
        # broadcast views, in the order of the shape.
        if array.size == 1:
            flat = array.reshape(1)
        else:
            flat = np.ascontiguousarray(np.broadcast_to(array, shape)).reshape(-1)
        if keyword in _NAMED:
            names[keyword] = ([str(n) for n in distinct], flat)
        else:
            numbers[keyword] = flat
    columns = _core.solve_designs(
        count, numbers, names, bool(two_sided), _count_text(simulate), _count_text(seed)
    )
    return {name: column.reshape(shape)[()] for name, column in columns.items()}


_PARAMETERS_DOC = """
    genotype : str or array of str, optional
        ``"carrier"`` (the default: carriers and non-carriers, with ``probg``), or
        ``"dominant"``, ``"recessive"`` or ``"additive"`` (three genotypes under
        Hardy-Weinberg proportions, with ``maf``).
    exposure : str or array of str, optional
        ``"quantiles"`` (the default: ``k`` equally frequent levels), ``"binary"`` (with
        ``exposure_prev``) or ``"normal"`` (N(0, 1) among controls).
    k : array_like, optional
        Number of exposure quantiles, a whole number from 2 to 100 (quantiles).
    exposure_prev : array_like, optional
        Prevalence of a binary exposure, 0 < exposure_prev < 1.
    probg : array_like, optional
        Carrier prevalence among controls, 0 < probg < 1 (carrier).
    maf : array_like, optional
        Minor (risk) allele frequency, 0 < maf < 1 (dominant, recessive, additive).
    or_ge : array_like, optional
        Odds ratio of the coded genotype with a binary exposure, or exp of the shift of a
        normal exposure's mean per unit of the coding, > 0 (default 1: independent).
    c : array_like
        Controls per case, c > 0.
    or_e : array_like
        OR_(E|G=0): odds ratio of exposure at genotype coding 0, > 0.
    or_g : array_like
        OR_(G|E=0): odds ratio per unit of the genotype coding at the lowest exposure, > 0.
    alpha : array_like, optional
        Two-sided level, 0 < alpha < 1 (default 0.05): the critical value is the upper
        alpha/2 quantile of the standard normal distribution.
    test : str or array of str, optional
        ``"wald-null"`` (the default, the calculator's), ``"wald"``, ``"lrt"`` or
        ``"case-only"``.
    tail : str or array of str, optional
        ``"upper"`` (the default: detects ROR > 1), ``"lower"`` or ``"both"``.
    two_sided : bool, optional
        The same as ``tail="both"``.
    simulate : int, optional
        Also simulate this many studies of each design, each analysed by its test
        (``--simulate N``): columns ``sim_power``, ``sim_se`` and ``sim_failed``.
    seed : int, optional
        The seed of the simulation (``--seed S``), 0 to 2**64 - 1; default 1. Each
        design draws from its own stream, from the seed and the design's values."""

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
        A value the planning tool refuses, with its message; arrays that do not
        broadcast together.
"""


def power(
    *,
    ncases: ArrayLike,
    ror: ArrayLike,
    c: ArrayLike,
    or_e: ArrayLike,
    or_g: ArrayLike,
    probg: Optional[ArrayLike] = None,
    maf: Optional[ArrayLike] = None,
    k: Optional[ArrayLike] = None,
    exposure_prev: Optional[ArrayLike] = None,
    or_ge: Optional[ArrayLike] = None,
    genotype: Optional[Names] = None,
    exposure: Optional[Names] = None,
    alpha: Optional[ArrayLike] = None,
    test: Optional[Names] = None,
    tail: Optional[Names] = None,
    two_sided: bool = False,
    simulate: Optional[int] = None,
    seed: Optional[int] = None,
) -> Columns:
    """The power of the interaction test at each design, broadcasting the arguments.

    Parameters
    ----------
    ncases : array_like
        Number of cases, a whole number from 2 to 2147483647.
    ror : array_like
        ROR_(E|G): the ratio of odds ratios, the interaction, > 0.
    {parameters}

    {returns}

    Examples
    --------
    >>> import numpy as np, gxeplan
    >>> r = gxeplan.power(ncases=[200, 500], ror=2, k=4, probg=0.3, c=1, or_e=1.5, or_g=2)
    >>> r["power"].round(5).tolist()
    [0.23567, 0.49156]
    """
    return _designs(
        dict(genotype=genotype, exposure=exposure, k=k, exposure_prev=exposure_prev,
             probg=probg, maf=maf, or_ge=or_ge, c=c, or_e=or_e, or_g=or_g, ror=ror,
             ncases=ncases, alpha=alpha, test=test, tail=tail),
        two_sided, simulate, seed)


def sample_size(
    *,
    power: ArrayLike,
    ror: ArrayLike,
    c: ArrayLike,
    or_e: ArrayLike,
    or_g: ArrayLike,
    probg: Optional[ArrayLike] = None,
    maf: Optional[ArrayLike] = None,
    k: Optional[ArrayLike] = None,
    exposure_prev: Optional[ArrayLike] = None,
    or_ge: Optional[ArrayLike] = None,
    genotype: Optional[Names] = None,
    exposure: Optional[Names] = None,
    alpha: Optional[ArrayLike] = None,
    test: Optional[Names] = None,
    tail: Optional[Names] = None,
    two_sided: bool = False,
    simulate: Optional[int] = None,
    seed: Optional[int] = None,
) -> Columns:
    """The numbers of cases and controls that reach the power at each design, broadcasting.

    The calculator's sample-size search: ``ncases``, ``ncontrols`` and ``total`` are the
    counts found, ``power`` the power they reach and ``target`` the power asked for.

    Parameters
    ----------
    power : array_like
        Power to be achieved, 0 < power < 1.
    ror : array_like
        ROR_(E|G): the ratio of odds ratios, the interaction, > 0.
    {parameters}

    {returns}

    Examples
    --------
    >>> import gxeplan
    >>> r = gxeplan.sample_size(power=0.8, ror=[1.5, 2], k=4, probg=0.3, c=1, or_e=1.5, or_g=2)
    >>> r["ncases"].tolist(), r["status"].tolist()
    ([3066, 1057], ['ok', 'ok'])
    """
    return _designs(
        dict(genotype=genotype, exposure=exposure, k=k, exposure_prev=exposure_prev,
             probg=probg, maf=maf, or_ge=or_ge, c=c, or_e=or_e, or_g=or_g, ror=ror,
             power=power, alpha=alpha, test=test, tail=tail),
        two_sided, simulate, seed)


def detectable_ror(
    *,
    ncases: ArrayLike,
    power: ArrayLike,
    c: ArrayLike,
    or_e: ArrayLike,
    or_g: ArrayLike,
    probg: Optional[ArrayLike] = None,
    maf: Optional[ArrayLike] = None,
    k: Optional[ArrayLike] = None,
    exposure_prev: Optional[ArrayLike] = None,
    or_ge: Optional[ArrayLike] = None,
    genotype: Optional[Names] = None,
    exposure: Optional[Names] = None,
    alpha: Optional[ArrayLike] = None,
    test: Optional[Names] = None,
    tail: Optional[Names] = None,
    two_sided: bool = False,
    simulate: Optional[int] = None,
    seed: Optional[int] = None,
) -> Columns:
    """The smallest interaction whose power reaches the target at each design, broadcasting.

    ``ror`` is the smallest ROR above 1 whose power at ``ncases`` reaches ``power`` (for
    the lower tail the largest below 1), searched up to 1e6 (down to 1e-6); ``power`` is
    the power there and ``target`` the power asked for.

    Parameters
    ----------
    ncases : array_like
        Number of cases, a whole number from 2 to 2147483647.
    power : array_like
        Power to be achieved, 0 < power < 1.
    {parameters}

    {returns}

    Examples
    --------
    >>> import gxeplan
    >>> r = gxeplan.detectable_ror(ncases=[500, 1000], power=0.8, k=4, probg=0.3, c=1,
    ...                            or_e=1.5, or_g=2)
    >>> r["ror"].round(4).tolist()
    [2.7556, 2.0394]
    """
    return _designs(
        dict(genotype=genotype, exposure=exposure, k=k, exposure_prev=exposure_prev,
             probg=probg, maf=maf, or_ge=or_ge, c=c, or_e=or_e, or_g=or_g, ncases=ncases,
             power=power, alpha=alpha, test=test, tail=tail),
        two_sided, simulate, seed)


def _list_text(value: Any) -> str:
    """The text of an option of the planning tool: a str as it is, numbers joined."""
    if isinstance(value, str):
        return value
    items = [value] if np.ndim(value) == 0 else np.ravel(np.asarray(value, dtype=object))
    return ",".join(_item_text(item) for item in items)


def _item_text(item: Any) -> str:
    if isinstance(item, str):
        return item
    if isinstance(item, (int, np.integer)) and not isinstance(item, bool):
        return str(int(item))  # read as the planning tool reads it, even beyond a double
    return _core.shortest(float(item))


def grid(
    *,
    c: Optional[ListLike] = None,
    or_e: Optional[ListLike] = None,
    or_g: Optional[ListLike] = None,
    ror: Optional[ListLike] = None,
    ncases: Optional[ListLike] = None,
    power: Optional[ListLike] = None,
    probg: Optional[ListLike] = None,
    maf: Optional[ListLike] = None,
    k: Optional[ListLike] = None,
    exposure_prev: Optional[ListLike] = None,
    or_ge: Optional[ListLike] = None,
    genotype: Optional[ListLike] = None,
    exposure: Optional[str] = None,
    alpha: Optional[ListLike] = None,
    test: Optional[ListLike] = None,
    tail: Optional[ListLike] = None,
    two_sided: bool = False,
    simulate: Optional[int] = None,
    seed: Optional[int] = None,
) -> Any:
    """A planning table: every combination of the lists, as ``gxeplan-table`` crosses them.

    Each argument is an option of ``gxeplan-table``: a number, a sequence of numbers (or
    names), or the option's own text, such as ``"100:1000:100"`` or
    ``"0.1,0.2:0.4:0.1"``. Two of ``ncases``, ``ror`` and ``power`` choose the solve as
    they do there: ``ncases`` and ``ror`` the power, ``power`` and ``ror`` the sample size,
    ``ncases`` and ``power`` the detectable ROR. Rows come in the planning tool's order,
    the last parameter varying fastest; a one-sided test pointing away from an interaction
    given warns as the planning tool notes it.

    Parameters
    ----------
    ncases, ror, power : list, optional
        Number of cases, ratio of odds ratios, power to be achieved: two of them.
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
    ([200, 400, 600, 200, 400, 600], [0.10862, 0.17387, 0.23802, 0.23567, 0.41217, 0.56372])
    """
    lists = dict(genotype=genotype, exposure=exposure, k=k, exposure_prev=exposure_prev,
                 probg=probg, maf=maf, or_ge=or_ge, c=c, or_e=or_e, or_g=or_g, ror=ror,
                 ncases=ncases, power=power, alpha=alpha, test=test, tail=tail)
    texts = {k: _list_text(v) for k, v in lists.items() if v is not None}
    columns, notes = _core.solve_grid(texts, bool(two_sided), _count_text(simulate),
                                      _count_text(seed))
    if notes:
        import warnings

        for note in notes:
            warnings.warn(note, UserWarning, stacklevel=2)
    try:
        import pandas
    except ImportError:
        return columns
    return pandas.DataFrame(columns)


for _function in (power, sample_size, detectable_ror, grid):
    _function.__doc__ = _function.__doc__.format(
        parameters=_PARAMETERS_DOC.strip(), returns=_RETURNS_DOC.strip()
    )
del _function
