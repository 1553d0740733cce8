# The two commands a fresh machine needs: `make run` and `make test`.
# A thin layer over the CMake presets (CMakePresets.json).

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
BUILD := build/default
RUN_PROGRAM := build/run/src/tleconv
# Ninja, when installed, compiles the sources of every layer side by side
# (make's generator waits for each library before the next one's sources),
# which halves the time of make run; a build folder keeps the generator it
# was made with.
RUN_GENERATOR := $(if $(wildcard build/run/CMakeCache.txt),,$(if $(shell command -v ninja 2>/dev/null),-G Ninja))

FUZZ_SECONDS ?= 300
FUZZ_SMOKE_SECONDS ?= 10

.PHONY: all build run test test-quick check-layers asan tsan fuzz-build fuzz fuzz-smoke deps deps-run deps-windows windows windows-tests dist install clean

all: build

# Everything the tests need (make test and the builds with tests).
deps:
	@scripts/ensure-deps.sh all

# Only what building the program needs.
deps-run:
	@scripts/ensure-deps.sh run

# What cross-building tleconv.exe needs.
deps-windows:
	@scripts/ensure-deps.sh windows

build: deps
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

# Builds the program alone (no tests, its own build folder), converts the
# bundled sample in a fresh scratch folder and shows the result.
run: deps-run
	cmake --preset run $(RUN_GENERATOR) >/dev/null
	cmake --build --preset run -j $(JOBS)
	@scripts/run-example.sh $(RUN_PROGRAM) examples/amateur-sample.tle

# tleconv.exe for 64-bit Windows: simdjson and expat built for it from
# Debian's sources (build/windows-deps; EXPAT_REVISION= and
# SIMDJSON_REVISION= choose a revision other than the archive's newest) and
# proved under wine, then the program, at build/windows/tleconv.exe.
windows: deps-windows
	@scripts/windows-deps.sh
	cmake --preset windows >/dev/null
	cmake --build --preset windows -j $(JOBS)

# The unit tests that need no pty, tmux or unprivileged user, cross-built
# for Windows and run under wine (the prefix made once, before they start in
# parallel); a failed test is run once more (HACKING.md, "Under wine").
windows-tests: windows
	@scripts/wine-prefix.sh build/windows/wine-prefix
	cmake --preset windows-tests >/dev/null
	cmake --build --preset windows-tests -j $(JOBS)
	ctest --preset windows-tests

# The Windows zip and the Debian package, in dist/.
dist: windows deps-run
	cmake --preset run $(RUN_GENERATOR) >/dev/null
	cmake --build --preset run -j $(JOBS)
	@scripts/make-dist.sh

# The layer check first, then every test, in the normal build and then under
# AddressSanitizer and UndefinedBehaviorSanitizer, the end-to-end runs under
# valgrind once, the Windows build's unit tests under wine, its libraries'
# features against the Linux ones, tleconv.exe's runs there against the Linux
# build's, the packages, the tests of the threads (the set makers', the XML
# reader's) under ThreadSanitizer, then a short run of every fuzz target.
# Each stage prints its name and wall time as it ends; the total comes last.
# The end-to-end runs are the tests labelled e2e (tests/e2e), which the test
# preset default leaves out: the preset e2e runs them, each as its own stage,
# the wine one after the Windows build.
STAGE := scripts/stage.sh
SUBMAKE := $(MAKE) --no-print-directory
test:
	@$(STAGE) begin
	@$(STAGE) "layer check" $(SUBMAKE) check-layers
	@$(STAGE) "build" $(SUBMAKE) build
	@$(STAGE) "packages" $(SUBMAKE) dist
	@$(STAGE) "tests" ctest --preset default
	@$(STAGE) "valgrind end-to-end" ctest --preset e2e -R '^EndToEnd\.UnderValgrind$$'
	@$(STAGE) "Windows tests under wine" $(SUBMAKE) windows-tests
	@$(STAGE) "Windows library features" scripts/check-library-features.sh
	@$(STAGE) "wine end-to-end" ctest --preset e2e -R '^EndToEnd\.UnderWineAgainstLinux$$'
	@$(STAGE) "package check" scripts/check-dist.sh
	@$(STAGE) "AddressSanitizer" $(SUBMAKE) asan
	@$(STAGE) "ThreadSanitizer" $(SUBMAKE) tsan
	@$(STAGE) "fuzz smoke" $(SUBMAKE) fuzz-smoke
	@$(STAGE) end

test-quick: build
	ctest --preset default -LE '^(sweep|e2e)$$'

# Every folder of src/ uses only the folders below it (scripts/check-layers),
# and every file that uses one platform says so in its name
# (scripts/check-platform-names).
check-layers: deps
	scripts/check-layers
	scripts/check-platform-names

asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

# The tsan preset builds only the program and the tests it runs.
tsan: deps
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan

fuzz-build: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)

fuzz-smoke: fuzz-build
	scripts/fuzz.sh $(FUZZ_SMOKE_SECONDS)

fuzz: fuzz-build
	scripts/fuzz.sh $(FUZZ_SECONDS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf build dist
