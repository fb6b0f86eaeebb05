"""The planning tool whose CSV the module must reproduce (planning_tool.py)."""

from __future__ import annotations

import pytest

from planning_tool import Table, table_program


@pytest.fixture(scope="session")
def table() -> Table:
    program = table_program()
    if program is None:
        pytest.skip("no gxeplan-table: build it (make build) or set GXEPLAN_TABLE")
    return Table(program)
