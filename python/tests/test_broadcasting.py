"""Arguments broadcast as NumPy broadcasts them; each element is one design."""

from __future__ import annotations

import inspect
import struct
import sys

import numpy as np
import pytest

import gxeplan

CARRIER = dict(k=4, probg=0.3, c=1, or_e=1.5, or_g=2)


def bits(x) -> bytes:
    return struct.pack("<d", float(x))


def test_each_element_of_the_broadcast_shape_is_the_design_of_its_arguments():
    ncases = np.array([[100], [1000], [5000]])
    ror = np.array([1.5, 2, 3, 0.5])
    test = np.array(["wald", "lrt", "wald-null", "case-only"])
    got = gxeplan.power(ncases=ncases, ror=ror, test=test, **CARRIER)
    assert all(np.shape(column) == (3, 4) for column in got.values())
    for i in range(3):
        for j in range(4):
            one = gxeplan.power(ncases=int(ncases[i, 0]), ror=ror[j], test=test[j], **CARRIER)
            for name, value in one.items():
                if got[name].dtype.kind == "f":
                    assert bits(got[name][i, j]) == bits(value), name
                else:
                    assert got[name][i, j] == value, name


def test_scalars_give_numpy_scalars_and_arrays_keep_their_shape():
    one = gxeplan.power(ncases=500, ror=2, **CARRIER)
    assert isinstance(one["power"], np.float64)
    assert isinstance(one["ncases"], np.int64)
    assert isinstance(one["sparse"], np.bool_)
    assert isinstance(one["status"], np.str_) and one["status"] == "ok"
    assert gxeplan.power(ncases=np.array(500), ror=2, **CARRIER)["power"] == one["power"]
    assert gxeplan.power(ncases=[500], ror=2, **CARRIER)["power"].shape == (1,)
    shaped = gxeplan.sample_size(power=np.full((2, 1, 3), 0.8), ror=[[1.5], [2]], **CARRIER)
    assert shaped["ncases"].shape == (2, 2, 3)


def test_no_designs_give_empty_columns_of_a_designs_names():
    empty = gxeplan.detectable_ror(ncases=np.zeros((0, 3)), power=0.8, **CARRIER)
    one = gxeplan.detectable_ror(ncases=500, power=0.8, **CARRIER)
    assert list(empty) == list(one)
    assert all(np.shape(column) == (0, 3) for column in empty.values())


def test_views_and_orders_of_arrays_give_the_values_they_show():
    base = np.linspace(100, 1000, 12).round()
    strided = base[::2]
    fortran = np.asfortranarray(base.reshape(3, 4))
    as_int = base.astype(np.int32).reshape(3, 4)
    expected = gxeplan.power(ncases=base.reshape(3, 4), ror=2, **CARRIER)["power"]
    assert np.array_equal(gxeplan.power(ncases=fortran, ror=2, **CARRIER)["power"], expected)
    assert np.array_equal(gxeplan.power(ncases=as_int, ror=2, **CARRIER)["power"], expected)
    assert np.array_equal(gxeplan.power(ncases=strided, ror=2, **CARRIER)["power"],
                          expected.reshape(-1)[::2])
    assert np.array_equal(base, np.linspace(100, 1000, 12).round())


def test_columns_with_rows_without_results_hold_nan_there():
    got = gxeplan.sample_size(power=0.8, ror=[2, 1.0001], **CARRIER)
    assert list(got["status"]) == ["ok", "too large"]
    assert got["ncases"].dtype == np.float64 and np.isnan(got["ncases"][1])
    assert got["sparse"].dtype == np.float64 and list(got["sparse"][:1]) == [0.0]
    assert np.isnan(got["power"][1]) and got["target"][1] == 0.8


def test_names_broadcast_like_numbers():
    got = gxeplan.power(ncases=500, ror=2, tail=[["upper"], ["both"]], test=["wald", "lrt"],
                        **CARRIER)
    assert got["tail"].tolist() == [["upper", "upper"], ["both", "both"]]
    assert got["test"].tolist() == [["wald", "lrt"], ["wald", "lrt"]]
    assert got["size"].tolist() == [[0.025, 0.025], [0.05, 0.05]]


def test_the_functions_take_keywords_with_type_hints_and_document_them():
    for function in (gxeplan.power, gxeplan.sample_size, gxeplan.detectable_ror, gxeplan.grid):
        signature = inspect.signature(function)
        assert all(p.kind is p.KEYWORD_ONLY for p in signature.parameters.values())
        assert all(p.annotation is not p.empty for p in signature.parameters.values())
        doc = inspect.getdoc(function)
        for keyword in signature.parameters:
            assert keyword in doc, (function.__name__, keyword)
        assert "Examples" in doc and "{" not in doc
    with pytest.raises(TypeError):
        gxeplan.power(500, 2)


def test_the_examples_of_the_docstrings_run_as_shown():
    import doctest

    failures, tried = doctest.testmod(gxeplan, optionflags=doctest.NORMALIZE_WHITESPACE)
    assert tried >= 4 and failures == 0


def test_grid_gives_a_data_frame_or_without_pandas_its_columns(monkeypatch):
    frame = gxeplan.grid(ncases=[100, 200], ror=2, **CARRIER)
    assert type(frame).__name__ == "DataFrame" and frame["ncases"].dtype == np.int64
    monkeypatch.setitem(sys.modules, "pandas", None)
    columns = gxeplan.grid(ncases=[100, 200], ror=2, **CARRIER)
    assert isinstance(columns, dict) and list(columns) == list(frame.columns)
    assert all(np.array_equal(columns[name], frame[name].to_numpy()) for name in columns)
