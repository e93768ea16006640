# Zarnia: set-up, build, run, test and benchmark in one place.
#   make run            the program (ARGS="..." passes arguments)
#   make test           all tests; make test SANITIZE=1 under address + undefined-behaviour sanitizers
#   make bench          the benchmarks (Release build)
SANITIZE ?= 0
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
ARGS     ?=
MAKEFLAGS += --no-print-directory

ifeq ($(SANITIZE),1)
BUILD := build-sanitize
TYPE  := Debug
else
BUILD := build
TYPE  := Release
endif

.PHONY: all setup configure build run test bench clean

all: build

setup:
	@bash scripts/setup

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(TYPE) -DZARNIA_SANITIZE=$(if $(filter 1,$(SANITIZE)),ON,OFF) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/zarnia $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@set -e; for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] || continue; echo "== $$b"; "$$b"; done

clean:
	rm -rf build build-sanitize
