# Zarnia: set-up, build, run, test and benchmark in one place.
#   make run            the experiment with its two windows on the built-in sample hull (without a
#                       display: a windowless batch run of 60 s of model time); ARGS="..." passes
#                       other arguments to the program instead
#   make test           all tests; make test SANITIZE=1 under address + undefined-behaviour sanitizers
#   make install        the programs, plot scripts and sample files under PREFIX (/usr/local by
#                       default): PREFIX/bin/zarnia, PREFIX/bin/zarnia-batch, PREFIX/share/zarnia
#   make bench          the benchmarks (Release build), then the pass and the batch run in units
#                       of pass_floor (bench/units.sh)
#   make fuzz           a fuzzing campaign of FUZZ_SECONDS per fuzz target (clang, libFuzzer, under
#                       FUZZ_SANITIZERS; in build-fuzz/, new inputs in build-fuzz/corpus, findings
#                       in build-fuzz/findings): the two fast targets side by side, then the two
#                       deep ones, so 2 × FUZZ_SECONDS in all (FUZZ_ROUNDS=fast or deep: one pair)
#   make fuzz-replay    the campaign's findings replayed in the release build: which inputs fail,
#                       which are only slow
SANITIZE ?= 0
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
ARGS     ?=
PREFIX   ?= /usr/local
FUZZ_SECONDS ?= 600
FUZZ_SANITIZERS ?= address,undefined
FUZZ_ROUNDS ?= all
FUZZ_TARGETS := fuzz_hull_reader_fast fuzz_scenario_reader_fast fuzz_hull_reader fuzz_scenario_reader
MAKEFLAGS += --no-print-directory

ifeq ($(SANITIZE),1)
BUILD := build-sanitize
TYPE  := Debug
else
BUILD := build
TYPE  := Release
endif

.PHONY: all setup configure build build-program run test install bench fuzz fuzz-replay clean

all: build

setup:
	@bash scripts/setup

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(TYPE) -DZARNIA_SANITIZE=$(if $(filter 1,$(SANITIZE)),ON,OFF) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The two programs alone (zarnia and zarnia-batch, which its sweeps run), without the tests,
# benchmarks and fuzz targets.
build-program: configure
	@cmake --build $(BUILD) -j $(JOBS) --target zarnia zarnia-batch

# The experiment with its windows runs in the build folder, where the sample hull is written as
# Zarnia.vsl; without a display it says so and runs the same experiment without windows.
run: build-program
ifeq ($(strip $(ARGS)),)
	@if [ -n "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ]; then \
	  cd $(BUILD) && ./zarnia; \
	else \
	  echo "make run: no display for the windows; running zarnia --batch 60 on the built-in sample hull"; \
	  cd $(BUILD) && ./zarnia --batch 60; \
	fi
else
	./$(BUILD)/zarnia $(ARGS)
endif

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

install: build-program
	@cmake --install $(BUILD) --prefix "$(PREFIX)"

# The drawing benchmarks open windows: without a display they get a private virtual one.
bench: build
	@set -e; for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] || continue; echo "== $$b"; \
	  case "$$b" in *bench_drawing) [ -n "$${DISPLAY:-}" ] || { bash tests/window/with_display.sh "$$b"; continue; } ;; esac; \
	  "$$b"; done
	@if [ -x $(BUILD)/bench/pass_floor ]; then echo "== the pass and the batch run in units of pass_floor"; \
	  bash bench/units.sh $(BUILD); fi

fuzz:
	@bash scripts/setup fuzz
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARNIA_FUZZ=ON \
	  -DZARNIA_FUZZ_SANITIZERS=$(FUZZ_SANITIZERS) >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target $(FUZZ_TARGETS)
	@bash tests/fuzz/campaign.sh build-fuzz $(FUZZ_SECONDS) $(FUZZ_ROUNDS)

fuzz-replay: configure
	@cmake --build $(BUILD) -j $(JOBS) --target $(FUZZ_TARGETS)
	@bash tests/fuzz/replay_findings.sh $(BUILD) build-fuzz

clean:
	rm -rf build build-sanitize build-fuzz
