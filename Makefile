# The two commands a fresh machine needs: `make run` and `make test`.
# A thin layer over the CMake presets (CMakePresets.json).

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
BUILD := build/default
PROGRAM := $(BUILD)/src/tleconv

.PHONY: all build run test test-quick asan deps install clean

all: build

deps:
	@scripts/ensure-deps.sh

build: deps
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

# Converts the bundled sample in a fresh scratch folder and shows the result.
run: build
	@scripts/run-example.sh $(PROGRAM) examples/amateur-sample.tle

# Every test, in the normal build and then under AddressSanitizer and
# UndefinedBehaviorSanitizer.
test: build
	ctest --preset default
	$(MAKE) --no-print-directory asan

test-quick: build
	ctest --preset default -LE sweep

asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf build
