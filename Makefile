# Entry points for a fresh machine: `make run` builds the game alone (with
# the sound effects and songs it generates) and starts it; `make test` builds
# everything, tests and benchmarks included, and runs the tests; `make web`
# builds the browser version.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
PORT ?= 8080

.PHONY: deps configure build game run test bench clean web web-build web-test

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

# The game as a web page, served on this machine until stopped (Ctrl+C).
web: web-build
	@echo "UMBRAKIN is at http://127.0.0.1:$(PORT)/ (Ctrl+C stops the server)"
	@python3 -m http.server $(PORT) --bind 127.0.0.1 --directory build-web/page

web-build:
	@scripts/install_web_deps.sh
	@JOBS=$(JOBS) scripts/build_web.sh

# The page in headless Chromium: title screen, a run into wave 1, the profile
# kept over a reload, a song added through the file picker.
web-test: web-build
	@node web/test/web_test.mjs build-web/page
