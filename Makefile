# Thin wrapper over the CMake presets.
#
#   make test            builds, then runs the suite in four parts, each to its end whatever
#                        the others did: CTest's (test-core), the Python module's
#                        (test-python), the R package's check (test-r) and the page's tests
#                        in Chromium (test-web); a table of the four follows, and make test
#                        fails if any failed (tools/run-stages)
#   make test JOBS=2     at most JOBS jobs at once wherever a target runs things in parallel:
#                        the compilers (cmake --build, the Python extension's build,
#                        Emscripten and its optimiser, R CMD INSTALL), ctest, esbuild.
#                        Default: every processor (nproc). CI may have only two.
#   make r-package       the R package alone, for R CMD INSTALL; make python the Python
#                        module alone: each installs and builds only what it compiles
#                        (no GoogleTest, Google Benchmark, formatters, Cairo or poppler)
#
# CI (.ci/run) runs the same targets as separate stages, with the sanitizers' suites and
# the package's check.
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Otherwise a make that recurses, or that runs cmake --build (which runs make), names every
# folder it enters and leaves, some 160 lines a build; CMake's builds name their files by
# absolute paths, so the lines tell nothing.
MAKEFLAGS += --no-print-directory
# make run builds the calculator alone and keeps the build's chatter out of the terminal.
RUN_LOG := build/calculator/build.log

.PHONY: all deps build run test test-core check-format test-asan test-tsan bench install \
        package check-package clean faces r-package r-package-tested test-r bench-r python \
        test-python bench-python web test-web

all: build

# Installs the Debian packages the build needs when some are missing (as root or with sudo).
deps:
	@tools/install-deps all

build: deps
	@test -f build/release/CMakeCache.txt || cmake --preset release
	cmake --build --preset release -j $(JOBS)

# Only what the calculator needs: a compiler, CMake and make; then the dialogue.
run:
	@tools/install-deps calculator
	@mkdir -p build/calculator
	@echo "Building the calculator (build log: $(RUN_LOG))"
	@{ test -f build/calculator/CMakeCache.txt || cmake --preset calculator; } >$(RUN_LOG) 2>&1 \
	  && env -u MAKELEVEL -u MAKEFLAGS cmake --build --preset calculator --target gxeplan -j $(JOBS) >>$(RUN_LOG) 2>&1 \
	  || { tail -n 30 $(RUN_LOG) >&2; echo "The build failed; the whole log is $(RUN_LOG)" >&2; exit 1; }
	@./build/calculator/gxeplan

# The four parts of the suite, each run by its own make so that a failing part leaves the
# others to run; the build is done once, before them (-o build: taken as done).
STAGE = $(MAKE) -o build
test: build
	@tools/run-stages --title "make test" core "$(STAGE) test-core" python "$(STAGE) test-python" \
	  r "$(STAGE) test-r" web "$(STAGE) test-web"

test-core: build
	ctest --preset release -j $(JOBS)

# CI's layout check: every C++ file as clang-format 14 (with the checked-in .clang-format)
# writes it. Other versions lay out some constructs differently, so only that one is
# accepted, and a machine without it fails here rather than skipping the check.
check-format:
	@clang-format --version 2>/dev/null | grep -q 'version 14\.' || \
	  { echo "check-format: the layout check needs clang-format 14, found:" \
	    "$$(clang-format --version 2>&1)" >&2; exit 1; }
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

# What the R and Python faces compile, listed by CMake's faces preset in
# build/faces/face-sources.txt (a compiler, CMake and Boost.Math: no GoogleTest, no CLI11,
# no Cairo), with gxeplan-reference, which writes the R package's functions.
faces:
	@test -f build/faces/CMakeCache.txt || cmake --preset faces
	cmake --build --preset faces --target gxeplan-reference -j $(JOBS)

# The Python module (python/), built with Debian's interpreter (another python3 on the path
# may not see Debian's packages) into build/python/lib: make python builds it alone, with
# only what it compiles and imports; make test-python also runs its tests against the
# planning tool's CSV.
PYTHON := /usr/bin/python3
PYTHON_LIB := $(CURDIR)/build/python/lib
python:
	@tools/install-deps python
	@# Configured afresh each time: the list of sources changes with the CMakeLists.
	@cmake --preset faces > /dev/null
	cd python && GXEPLAN_BUILD_JOBS=$(JOBS) GXEPLAN_FACE_SOURCES=$(CURDIR)/build/faces/face-sources.txt \
	  $(PYTHON) setup.py -q build --build-base ../build/python --build-lib $(PYTHON_LIB)
	@echo "The module is in $(PYTHON_LIB): PYTHONPATH=$(PYTHON_LIB) $(PYTHON) -c 'import gxeplan'"

test-python: build python
	@tools/install-deps python-test
	GXEPLAN_TABLE=$(CURDIR)/build/release/gxeplan-table PYTHONPATH=$(PYTHON_LIB) \
	  $(PYTHON) -m pytest -q -p no:cacheprovider python/tests

bench-python: test-python
	PYTHONPATH=$(PYTHON_LIB) $(PYTHON) python/bench/power_designs.py

test-asan: deps
	@test -f build/asan/CMakeCache.txt || cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# ThreadSanitizer over the tests that run threads or simulate studies (labels "threads"
# and "simulation"): the rest runs no threads, and the whole suite under TSan would take
# most of an hour on two cores.
test-tsan: deps
	@test -f build/tsan/CMakeCache.txt || cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(JOBS)

bench: deps
	@test -f build/bench/CMakeCache.txt || cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	./build/bench/bench/gxeplan_bench
	./build/bench/bench/table/gxeplan_table_bench

install: build
	cmake --install build/release --prefix "$(PREFIX)"

package: build
	@tools/install-deps package
	cmake --build --preset release --target package

# The package as Debian's lintian sees it: fails on any error or warning.
check-package: package
	tools/check-package build/release

# The R package from r/gxeplan and the engine's own sources: build/r/gxeplan_*.tar.gz,
# for R CMD INSTALL (tools/r-package), with only what it compiles: R, Rcpp, Boost.Math, a
# compiler and CMake (the faces preset lists its sources).
r-package:
	@tools/install-deps r
	@$(MAKE) faces
	JOBS=$(JOBS) tools/r-package build/faces

# The package with the planning tool's answers its tests compare with (the release
# build's gxeplan-table), for its check and its benchmark.
r-package-tested: build
	@tools/install-deps r-test
	JOBS=$(JOBS) tools/r-package build/release build/release/gxeplan-table

# R CMD check with the package's tests (Status: OK), and its figures again from a
# -march=native build (tools/check-r-package).
test-r: r-package-tested
	JOBS=$(JOBS) tools/check-r-package

# A million power designs from R, and R against the planning tool on 100000.
bench-r: r-package-tested
	JOBS=$(JOBS) tools/bench-r-package build/release/gxeplan-table

# The planner page, one self-contained build/web/index.html: Emscripten from Debian, and
# esbuild from npm (web/package-lock.json, installed by npm ci when it changes;
# without the audit and funding notices, and without esbuild's install script, which
# web/package.json declines: its binary comes as a package of its own).
# Emscripten builds its system libraries on EMCC_CORES processes, its optimiser wasm-opt
# runs BINARYEN_CORES threads and esbuild GOMAXPROCS: each of them all processors unless
# told.
web:
	@tools/install-deps web
	@test web/node_modules/.package-lock.json -nt web/package-lock.json \
	  || (cd web && npm ci --no-audit --no-fund)
	@test -f build/web/CMakeCache.txt || cmake --preset web
	EMCC_CORES=$(JOBS) BINARYEN_CORES=$(JOBS) GOMAXPROCS=$(JOBS) cmake --build --preset web -j $(JOBS)

# The page in Chromium, driven by playwright-core, against build/release/gxeplan-table: one
# test file at a time where Node.js can be told so (20.10 and later; Debian's 18 cannot).
NODE_TEST_ONE_AT_A_TIME = $(shell node -e 'const [a, b] = process.versions.node.split(".").map(Number); \
  if (a > 20 || (a === 20 && b >= 10)) console.log("--test-concurrency=1")' 2>/dev/null)
test-web: build
	@$(MAKE) web
	cd web && node --test $(NODE_TEST_ONE_AT_A_TIME) test/*.test.mjs

clean:
	rm -rf build
