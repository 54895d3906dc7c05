# Thin front over CMake. `make run` and `make test` are the two commands of README.md.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
TEST_DIR := build/test
RELEASE_DIR := build/release

.PHONY: deps run build-run test bench configure-test configure-release

deps:
	@scripts/install-deps.sh

configure-test: deps
	@cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVOSTREL_SANITIZE=ON >/dev/null

configure-release: deps
	@cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOSTREL_BENCH=ON >/dev/null

# Builds everything with the sanitizers and runs every test (windows under CTest's own Xvfb). It
# first builds what `make run` builds, as `make run` builds it: only that optimised build has no
# precompiled header, so only it shows a file that does not include what it uses.
test: configure-test build-run
	@start=$$(date +%s); cmake --build $(TEST_DIR) -j $(JOBS) || exit 1; \
	  echo "build time: $$(( $$(date +%s) - start )) s"
	@start=$$(date +%s); ctest --test-dir $(TEST_DIR) --output-on-failure -j $(JOBS) --timeout 600 \
	  | tee $(TEST_DIR)/ctest.log; rc=$${PIPESTATUS[0]}; \
	  echo "test time: $$(( $$(date +%s) - start )) s"; \
	  sed -n 's/.* tests passed, \([0-9]*\) tests failed out of \([0-9]*\)/\1 \2/p' $(TEST_DIR)/ctest.log \
	  | { read failed total && echo "tests: $$((total - failed)) passed, $$failed failed"; }; exit $$rc

# The program's main job on a demo machine against a local update server: the main window with a
# display, /auto /silent without one.
run: build-run
	@scripts/run-demo.sh $(RELEASE_DIR)

# What `make run` runs (the program, its window module and the local update server), optimised.
build-run: configure-release
	@start=$$(date +%s); cmake --build $(RELEASE_DIR) -j $(JOBS) --target tindrove vostrel_update_server || exit 1; \
	  echo "optimised build time: $$(( $$(date +%s) - start )) s"

# Builds the benchmarks (and only what they need), then runs each one: a line per comparison with
# our time, the reference's, their ratio and the goal for it. Those that open windows
# (*_gui_bench) run on a display of their own.
bench: configure-release
	@cmake --build $(RELEASE_DIR) -j $(JOBS) --target benchmarks
	@rc=0; for source in bench/*_bench.cpp; do \
	  name=$$(basename $$source .cpp); display=; \
	  case $$name in *_gui_bench) display="xvfb-run -a";; esac; \
	  $$display $(RELEASE_DIR)/bench/$$name || rc=1; \
	done; exit $$rc

# The fuzz targets of tests/fuzz with clang's libFuzzer, ASan and UBSan (build/fuzz), each run for
# FUZZ_TIME seconds, FUZZ_JOBS at a time (FUZZ_TARGETS names some; all without): a line per target
# with executions, coverage and corpus size, and where any input that failed was saved.
# `make fuzz-merge` adds what the runs found, minimised, to the committed corpus. With the archive
# target (or all), the archive reader also meets unzip, zipfile, 7z and bsdtar on ARCHIVE_CASES
# seeded mutations in each of four shards (the sanitizer build; 0 leaves it out).
FUZZ_DIR := build/fuzz
FUZZ_TIME ?= 60
FUZZ_JOBS ?= 1
FUZZ_TARGETS ?=
ARCHIVE_CASES ?= 1000

.PHONY: fuzz fuzz-merge configure-fuzz

configure-fuzz:
	@scripts/install-deps.sh fuzz
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVOSTREL_FUZZ=ON >/dev/null

fuzz: configure-fuzz
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets
	@rc=0; scripts/fuzz.sh run $(FUZZ_DIR) $(FUZZ_TIME) $(FUZZ_JOBS) $(FUZZ_TARGETS) || rc=1; \
	  case " $(FUZZ_TARGETS) " in "  " | *" archive "*) [ "$(ARCHIVE_CASES)" = 0 ] || { \
	    $(MAKE) --no-print-directory configure-test && cmake --build $(TEST_DIR) -j $(JOBS) --target tindrove_tests && \
	    scripts/fuzz.sh peers $(TEST_DIR) $(ARCHIVE_CASES); } || rc=1;; esac; exit $$rc

fuzz-merge: configure-fuzz
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets
	@scripts/fuzz.sh merge $(FUZZ_DIR) $(FUZZ_TARGETS)
