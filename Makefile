# Thin wrapper over the CMake presets.
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build run test test-asan bench install clean

all: build

# Installs the Debian packages the build needs when some are missing (as root or with sudo).
deps:
	@tools/install-deps

build: deps
	@test -f build/release/CMakeCache.txt || cmake --preset release
	cmake --build --preset release -j $(JOBS)

run: build
	./build/release/gxeplan

test: build
	ctest --preset release -j $(JOBS)

test-asan: deps
	@test -f build/asan/CMakeCache.txt || cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

bench: build
	./build/release/bench/gxeplan_bench

install: build
	cmake --install build/release --prefix "$(PREFIX)"

clean:
	rm -rf build

.PHONY: package
package: build
	cmake --build --preset release --target package
