# Vexilla: `make run` builds and starts the game, `make test` builds and runs every test.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: all setup configure build run test test-sanitize test-sanitize-engine bench fuzz clean

all: build

setup:
	@bash scripts/setup.sh

configure: setup
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
	  cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE); fi

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/apps/vexilla/vexilla

# Window and screenshot tests need a display: run the suite under a virtual one.
test: build
	xvfb-run -a -s "-screen 0 1280x720x24" ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) --timeout 300

# The same suite once more under AddressSanitizer and UndefinedBehaviorSanitizer, in its own
# build folder; leaks of third-party libraries are suppressed by tests/sanitizers/lsan.supp.
SAN_DIR ?= build-asan
SAN_ENV = ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
test-sanitize: setup
	@if [ ! -f $(SAN_DIR)/build.ninja ]; then \
	  cmake -S . -B $(SAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX_SANITIZE=ON; fi
	@cmake --build $(SAN_DIR) -j $(JOBS)
	$(SAN_ENV) xvfb-run -a -s "-screen 0 1280x720x24" ctest --test-dir $(SAN_DIR) --output-on-failure -j $(JOBS) --timeout 900

# The engine's suites under the same sanitizers: the readers of outside data (JSON, preferences,
# gzip, the terrain stream, scripts), the core, the terrain, navigation and animation. A small part
# of the build, so CI runs it beside the whole suite.
SAN_ENGINE_SUITES = test_platform test_core test_input test_terrain test_nav test_anim
test-sanitize-engine: setup
	@if [ ! -f $(SAN_DIR)/build.ninja ]; then \
	  cmake -S . -B $(SAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX_SANITIZE=ON; fi
	@cmake --build $(SAN_DIR) -j $(JOBS) --target $(SAN_ENGINE_SUITES)
	$(SAN_ENV) ctest --test-dir $(SAN_DIR) --output-on-failure -j $(JOBS) --timeout 900 \
	  -L '^($(shell echo $(SAN_ENGINE_SUITES) | tr ' ' '|'))$$'

bench: build
	./$(BUILD_DIR)/bench/battle_bench
	./$(BUILD_DIR)/bench/sandbox_bench
	./$(BUILD_DIR)/bench/terrain_nav_bench
	./$(BUILD_DIR)/bench/replay_bench

# Every reader of outside data under libFuzzer (clang), side by side, FUZZ_SECONDS each (see
# fuzz/README.md). Not part of `make test`.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 120
fuzz:
	@if [ ! -f $(FUZZ_DIR)/build.ninja ]; then \
	  CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX_FUZZ=ON; fi
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets
	FUZZ_SECONDS=$(FUZZ_SECONDS) fuzz/run.sh $(FUZZ_DIR)

clean:
	rm -rf $(BUILD_DIR)
