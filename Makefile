# The two commands: `make run` (the app) and `make test` (every test).
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
ARGS       ?=
CMAKE_FLAGS ?=
ifdef CI
  CMAKE_FLAGS += -DCOLORBOOK_WERROR=ON
endif

.PHONY: all deps build run test test-main test-asan bench clean

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/colorbook $(ARGS)

test: test-main test-asan fuzz-store

test-main: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The same tests once more under AddressSanitizer and UndefinedBehaviorSanitizer,
# reusing the assets the main build generated.
test-asan: build
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCOLORBOOK_SANITIZE=ON -DCOLORBOOK_BENCH=OFF \
	  -DCOLORBOOK_ASSETS_FROM=$(abspath $(BUILD))/assets $(CMAKE_FLAGS) >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The MS-NRBF reader's fuzzer (persistence): a clang build of its own, run for a bounded time
# (the ctest test store.fuzz.nrbf, 20 s over the seed corpus fuzz/store/corpus).
.PHONY: fuzz-store
fuzz-store: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOLORBOOK_FUZZ=ON \
	  -DCOLORBOOK_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build build-fuzz -j $(JOBS) --target nrbf_fuzz
	cd build-fuzz && ctest -R '^store\.fuzz\.' --output-on-failure

bench: build
	@for b in $(BUILD)/bench/*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
