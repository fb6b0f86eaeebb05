"""gxeplan-table run as a user runs it, and the command line of a call's arguments.

GXEPLAN_TABLE names the program (make test-python sets it); otherwise the release build of
the repository around python/ is used.
"""

from __future__ import annotations

import csv
import io
import os
import subprocess
from pathlib import Path
from typing import Any

REPO = Path(__file__).resolve().parents[2]


def table_program() -> Path | None:
    named = os.environ.get("GXEPLAN_TABLE")
    if named:
        if not Path(named).is_file():
            raise RuntimeError(f"GXEPLAN_TABLE={named} does not exist")
        return Path(named)
    built = REPO / "build" / "release" / "gxeplan-table"
    return built if built.is_file() else None


class Table:
    """gxeplan-table --format csv: its rows as dicts of texts, or its message."""

    def __init__(self, program: Path):
        self.program = program

    def run(self, args: list[str]) -> subprocess.CompletedProcess:
        return subprocess.run(
            [str(self.program), *args, "--format", "csv", "--threads", "1"],
            capture_output=True, text=True, check=False,
        )

    def rows(self, args: list[str]) -> tuple[list[str], list[dict[str, str]]]:
        done = self.run(args)
        assert done.returncode == 0, done.stderr
        reader = csv.DictReader(io.StringIO(done.stdout))
        rows = list(reader)
        return list(reader.fieldnames or []), rows

    def message(self, args: list[str]) -> str:
        """The one message of a refused command line, without the program's name."""
        done = self.run(args)
        assert done.returncode == 2, (args, done.returncode, done.stdout)
        prefix = "gxeplan-table: "
        assert done.stderr.startswith(prefix), done.stderr
        return done.stderr[len(prefix):].rstrip("\n")


def text_of(value: Any) -> str:
    """A value as the command line writes it: each number as Python's repr writes it (an
    independent route to the shortest round-trip text), items joined by commas."""
    if isinstance(value, (list, tuple)):
        return ",".join(text_of(v) for v in value)
    if isinstance(value, float):
        return repr(value)
    return str(value)


def option_of(keyword: str) -> str:
    """The planning tool's option of a keyword: or_e is --or-e."""
    return "--" + keyword.replace("_", "-")


def cli_args(arguments: dict) -> list[str]:
    """The planning tool's command line for the keyword arguments of a call."""
    args = []
    for keyword, value in arguments.items():
        if keyword in ("two_sided", "simulate_size", "allow_inflated"):
            args += [option_of(keyword)] if value else []
        else:
            args += [option_of(keyword), text_of(value)]
    return args
