# Vexilla: `make run` builds and starts the game, `make test` builds and runs every test.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: all setup configure build run test bench clean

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

bench: build
	./$(BUILD_DIR)/bench/battle_bench
	./$(BUILD_DIR)/bench/sandbox_bench

clean:
	rm -rf $(BUILD_DIR)
