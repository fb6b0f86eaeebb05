"""Builds gxeplan's extension from the C++ sources of the repository around it.

The sources are those of plan/ and the libraries under it, as the CMake build lists them
once for every face (face-sources.txt in a configured build folder, cmake/face_sources.cmake):
GXEPLAN_FACE_SOURCES names the file, or the first of build/release/ and build/faces/ that
has one is read (``cmake --preset faces`` configures that one with a compiler and
Boost.Math alone). In a checkout the sources are copied into cpp/ (ignored by git), with
every header they include, before anything is built; the sdist carries cpp/, so that a
wheel builds from the sdist alone.
"""

from __future__ import annotations

import os
import re
import shutil
from pathlib import Path

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension
from setuptools import setup

HERE = Path(__file__).resolve().parent
REPO = HERE.parent
COPY = HERE / "cpp"


def face_sources() -> list[str]:
    """The sources the CMake build lists for the faces."""
    named = os.environ.get("GXEPLAN_FACE_SOURCES")
    candidates = [Path(named)] if named else [REPO / "build" / folder / "face-sources.txt"
                                              for folder in ("release", "faces")]
    for listed in candidates:
        if listed.is_file():
            return listed.read_text().split()
    raise RuntimeError("no list of the C++ sources: configure the build first "
                       "(cmake --preset faces, or make build), or set GXEPLAN_FACE_SOURCES")


def included_headers(sources: list[str]) -> set[str]:
    """Every header of the repository that the sources include, however deep."""
    seen: set[str] = set()
    pending = list(sources)
    while pending:
        text = (REPO / pending.pop()).read_text()
        for header in re.findall(r'^\s*#\s*include\s+"([^"]+)"', text, re.MULTILINE):
            if header not in seen and (REPO / header).is_file():
                seen.add(header)
                pending.append(header)
    return seen


def copy_sources() -> None:
    sources = face_sources()
    # The binding's own headers too: plan/plan.h is a face's, which no library includes.
    files = set(sources) | included_headers(sources + ["python/src/core.cpp"])
    for name in sorted(files):
        source, target = REPO / name, COPY / name
        if not target.exists() or target.read_bytes() != source.read_bytes():
            target.parent.mkdir(parents=True, exist_ok=True)
            # Stamped now, not with the source's time: a file new to the copy may be older
            # than the built module, which would then not be linked again.
            shutil.copy(source, target)
    for stale in list(COPY.rglob("*")):
        if stale.is_file() and stale.relative_to(COPY).as_posix() not in files | {"SOURCES", "VERSION"}:
            stale.unlink()
    version = re.search(r"project\(gxeplan VERSION ([0-9.]+)", (REPO / "CMakeLists.txt").read_text())
    write_if_changed(COPY / "SOURCES", "\n".join(sources) + "\n")
    write_if_changed(COPY / "VERSION", version.group(1) + "\n")


def write_if_changed(path: Path, text: str) -> None:
    if not path.exists() or path.read_text() != text:
        path.write_text(text)


if (REPO / "plan" / "CMakeLists.txt").is_file():
    copy_sources()
if not (COPY / "SOURCES").is_file():
    raise RuntimeError("no C++ sources: build from the gxeplan repository or from its sdist")

os.chdir(HERE)
SOURCES = ["src/core.cpp"] + ["cpp/" + s for s in (COPY / "SOURCES").read_text().split()]
HEADERS = sorted(str(p.relative_to(HERE)) for p in COPY.rglob("*.h"))
NEWEST_HEADER = max((HERE / h).stat().st_mtime for h in HEADERS)


def needs_recompile(obj: str, src: str) -> bool:
    """An object older than its source or than any header of the copy."""
    built = os.stat(obj).st_mtime
    return built < os.stat(src).st_mtime or built < NEWEST_HEADER


def default_jobs() -> int:
    """The repository's JOBS (make test JOBS=2 stays on two cores); 0, every core, without
    it. GXEPLAN_BUILD_JOBS, when set, overrides both."""
    jobs = os.environ.get("JOBS", "")
    return int(jobs) if jobs.isdigit() and int(jobs) > 0 else 0


ParallelCompile("GXEPLAN_BUILD_JOBS", default=default_jobs(),
                needs_recompile=needs_recompile).install()

setup(
    version=(COPY / "VERSION").read_text().strip(),
    packages=["gxeplan"],
    package_data={"gxeplan": ["py.typed"]},
    ext_modules=[
        Pybind11Extension(
            "gxeplan._core",
            SOURCES,
            cxx_std=20,
            include_dirs=["cpp"],
            depends=HEADERS,
            # Every floating-point operation in the order the sources write it, as the
            # planning tool is built: a fused multiply-add would change the last bits.
            extra_compile_args=["-ffp-contract=off"],
        )
    ],
)
