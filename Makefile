# The README's two commands: `make run` and `make test`. Everything else is a
# thin wrapper over cmake and the scripts in scripts/ and tools/.
BUILD_DIR ?= build
JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
# Tests at once: the suite spends most of its time waiting on the real clock,
# so twice as many tests as cores keep the cores busy (`make test-under-load`
# shows it holds so with every core taken).
CTEST_JOBS ?= $(shell echo $$((2 * $(JOBS))))
PORT      ?= 8765
ARGS      ?=

.PHONY: all deps configure build app test test-under-load sanitize stress run content serve stop-server bench format clean

all: build

deps:
	@./scripts/install-deps.sh

# The port is not a build setting here: `make run PORT=N` tells the app at
# run time, so a tree built for one port serves any other.
configure: deps
	@cmake -S . -B $(BUILD_DIR) >/dev/null

# Everything: the program, its tools, the tests and the benchmarks.
build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Only the program and its packaged resources, for `make run`.
app: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target pomtik

# Builds the targets given (all when none) and makes the demo content side by
# side: neither needs the other, and each has stretches that leave cores idle.
build_beside_content = $(WORD_TIMER) || exit 1; \
	cmake --build $(BUILD_DIR) -j $(JOBS) $(1) & program=$$!; \
	$(MAKE_CONTENT); content=$$?; \
	wait $$program && exit $$content

test: configure
	@$(call build_beside_content,)
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(CTEST_JOBS) --timeout 600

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
	@./scripts/sanitize.sh $(SANITIZE_DIR) $(BUILD_DIR) $(PORT) $(JOBS) $(CTEST_JOBS)

# Half an hour of random input (STRESS_MINUTES), from seed STRESS_SEED (by
# default one a day, so runs differ), on the sanitizer build with SANITIZE=1.
STRESS_MINUTES ?= 30
STRESS_SEED    ?= $(shell date +%Y%m%d)000
SANITIZE       ?= 0
stress: $(if $(filter 1,$(SANITIZE)),,build)
	@./scripts/stress.sh $(if $(filter 1,$(SANITIZE)),$(SANITIZE_DIR),$(BUILD_DIR)) \
	    $(SANITIZE) $(STRESS_MINUTES) $(STRESS_SEED) $(PORT) $(JOBS)

# Only the program, its resources and the content, then the demo content
# server on PORT and the app fetching from it; the server stops when the app
# ends.
run: configure
	@$(call build_beside_content,--target pomtik)
	@./scripts/run.sh $(BUILD_DIR) $(PORT) $(ARGS)

bench: build
	@./scripts/bench.sh $(BUILD_DIR)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

# The demo content's cache, $(BUILD_DIR)-content-cache, stays: the next
# `make content` takes its videos and books from there instead of making them.
clean:
	rm -rf $(BUILD_DIR)
