# The README's two commands: `make run` and `make test`. Everything else is a
# thin wrapper over cmake and the scripts in scripts/ and tools/.
BUILD_DIR ?= build
JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
PORT      ?= 8765
ARGS      ?=

.PHONY: all deps configure build test test-under-load sanitize stress run content serve stop-server bench format clean

all: build

deps:
	@./scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DPOMTIK_CONTENT_PORT=$(PORT) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build content
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

# The whole suite three times in a row while every core is kept busy, plain
# and sanitizer builds (LOAD_ROUNDS to change the three).
LOAD_ROUNDS ?= 3
test-under-load: build content
	@./scripts/test-under-load.sh $(BUILD_DIR) $(SANITIZE_DIR) $(PORT) $(LOAD_ROUNDS)

-include tools/content.mk

# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer,
# in its own build folder, sharing the demo content of $(BUILD_DIR).
SANITIZE_DIR ?= build-sanitize
sanitize: build content
	@./scripts/sanitize.sh $(SANITIZE_DIR) $(BUILD_DIR) $(PORT) $(JOBS)

# Half an hour of random input (STRESS_MINUTES), from seed STRESS_SEED (by
# default one a day, so runs differ), on the sanitizer build with SANITIZE=1.
STRESS_MINUTES ?= 30
STRESS_SEED    ?= $(shell date +%Y%m%d)000
SANITIZE       ?= 0
stress: $(if $(filter 1,$(SANITIZE)),,build)
	@./scripts/stress.sh $(if $(filter 1,$(SANITIZE)),$(SANITIZE_DIR),$(BUILD_DIR)) \
	    $(SANITIZE) $(STRESS_MINUTES) $(STRESS_SEED) $(PORT) $(JOBS)

# Starts the demo content server, opens the app, stops the server when the app ends.
run: build content
	@./scripts/run.sh $(BUILD_DIR) $(PORT) $(ARGS)

bench: build
	@./scripts/bench.sh $(BUILD_DIR)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR)
