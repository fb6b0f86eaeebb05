# Thin wrapper over the CMake presets.
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# make run builds the calculator alone and keeps the build's chatter out of the terminal.
RUN_LOG := build/calculator/build.log

.PHONY: all deps build run test test-asan bench install package check-package clean web test-web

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

test: build
	ctest --preset release -j $(JOBS)
	@$(MAKE) --no-print-directory test-web

test-asan: deps
	@test -f build/asan/CMakeCache.txt || cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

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

# The planner page, one self-contained build/web/index.html: Emscripten from Debian, and
# esbuild and d3 from npm (web/package-lock.json, installed by npm ci when it changes).
web:
	@tools/install-deps web
	@test web/node_modules/.package-lock.json -nt web/package-lock.json \
	  || (cd web && npm ci --no-audit --no-fund)
	@test -f build/web/CMakeCache.txt || cmake --preset web
	cmake --build --preset web -j $(JOBS)

# The page in Chromium, driven by playwright-core, against build/release/gxeplan-table.
test-web: build
	@$(MAKE) --no-print-directory web
	cd web && node --test --test-concurrency=1 test/*.test.mjs

clean:
	rm -rf build
