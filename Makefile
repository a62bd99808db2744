# Two entry points for a fresh machine: `make run` builds the game alone
# (with the sound effects and songs it generates) and starts it; `make test`
# builds everything, tests and benchmarks included, and runs the tests.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: deps configure build game run test bench clean

deps:
	@scripts/install_deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

game: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target umbrakin

run: game
	@$(BUILD_DIR)/umbrakin $(ARGS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bench_*; do $$b; done

clean:
	@rm -rf $(BUILD_DIR)
