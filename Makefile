# The README's two commands: `make run` and `make test`. Everything else is a
# thin wrapper over cmake and the scripts in scripts/ and tools/.
BUILD_DIR ?= build
JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
PORT      ?= 8765
ARGS      ?=

.PHONY: all deps configure build test run content serve stop-server bench format clean

all: build

deps:
	@./scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DPOMTIK_CONTENT_PORT=$(PORT) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build content
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

-include tools/content.mk

# Starts the demo content server, opens the app, stops the server when the app ends.
run: build content
	@./scripts/run.sh $(BUILD_DIR) $(PORT) $(ARGS)

bench: build
	@./scripts/bench.sh $(BUILD_DIR)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR)
