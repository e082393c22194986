# Kalivor: set-up, build, tests and tools. Every target installs what is missing first.
BUILD_DIR     ?= build
SANITIZE_DIR  ?= build-sanitize
FUZZ_DIR      ?= build-fuzz
BENCH_DIR     ?= build-bench
JOBS          ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS  ?= 60
FILE          ?=

.PHONY: all deps build test run cli screenshot screenshot-check screenshot-curves preview-gif test-sanitize fuzz bench compare-builds compare-parse examples clean

all: build

deps:
	./scripts/install-deps

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The viewer, its preview playing; FILE=path/to/anim.seq opens another file than the example.
run: build
	./scripts/run-viewer $(BUILD_DIR)/app/kalivor $(FILE)

screenshot: build
	./scripts/screenshot $(BUILD_DIR)/app/kalivor docs/screenshot.png

# docs/check-panel.png: Tools > Check Animation on the damaged example.
screenshot-check: build
	./scripts/screenshot-check $(BUILD_DIR)/app/kalivor docs/check-panel.png

# docs/screenshot-curves.png: the viewer with its curves dock (View > Curves).
screenshot-curves: build
	./scripts/screenshot-curves $(BUILD_DIR)/app/kalivor docs/screenshot-curves.png

# docs/preview.gif: an example playing, drawn by kalivor-cli render.
preview-gif: build
	./scripts/make-preview-gif $(BUILD_DIR)/cli/kalivor-cli docs/preview.gif

test-sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DKALIVOR_SANITIZE=ON
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKALIVOR_BUILD_FUZZ=ON -DKALIVOR_BUILD_APP=OFF -DKALIVOR_BUILD_CLI=OFF -DKALIVOR_BUILD_TESTS=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	./fuzz/run-all $(FUZZ_DIR)/fuzz $(FUZZ_SECONDS)

bench: deps
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DKALIVOR_BUILD_BENCH=ON \
	  -DKALIVOR_BUILD_CLI=ON -DKALIVOR_BUILD_APP=OFF -DKALIVOR_BUILD_TESTS=OFF
	cmake --build $(BENCH_DIR) -j $(JOBS)
	./bench/run-all $(BENCH_DIR)

# This tree and a previous revision (REVISION, default where this branch left main), both Release,
# timed side by side as whole processes.
compare-builds: deps
	./bench/compare-builds build-compare $(REVISION)

# The BVH and text SEQ readers of both builds beside their floors (cat, std::from_chars, three.js).
compare-parse: deps
	./bench/compare-parse build-compare $(REVISION)

# Regenerates the example animations in examples/.
examples: build
	$(BUILD_DIR)/cli/kalivor-make-examples examples

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR) $(BENCH_DIR) build-compare
	-git worktree prune
