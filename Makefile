# The two commands of the README. Both set the machine up first.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
ARGS ?=
# Empty: the prefix the build was configured with (~/.local unless -DCMAKE_INSTALL_PREFIX said otherwise).
PREFIX ?=

.PHONY: setup build run test bench install clean

setup:
	bash scripts/setup.sh

build: setup
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/orvane $(ARGS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

install: build
	cmake --install $(BUILD_DIR) $(if $(PREFIX),--prefix $(PREFIX))

bench: build
	./$(BUILD_DIR)/bench/orvane_bench

clean:
	rm -rf $(BUILD_DIR)
