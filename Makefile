# The two commands: `make run` (the app) and `make test` (every test).
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
ARGS       ?=
CMAKE_FLAGS ?=
ifdef CI
  CMAKE_FLAGS += -DCOLORBOOK_WERROR=ON
endif

WEB_BUILD  ?= build-web
.PHONY: all deps build run test test-main test-asan bench clean web

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Only the app and its assets: the tests and benchmarks are built by `make test` and `make bench`.
run: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target colorbook
	$(BUILD)/colorbook $(ARGS)

test: lint test-main test-asan fuzz test-web

test-main: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The same tests once more under AddressSanitizer and UndefinedBehaviorSanitizer,
# reusing the assets the main build generated.
test-asan: build
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCOLORBOOK_SANITIZE=ON -DCOLORBOOK_BENCH=OFF \
	  -DCOLORBOOK_ASSETS_FROM=$(abspath $(BUILD))/assets $(CMAKE_FLAGS) >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The fuzzers of every parser of outside bytes (the store's files, PNG, scripts): a clang build of
# their own, each run for a bounded time over its seeds (ctest tests named *.fuzz.*).
.PHONY: fuzz
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOLORBOOK_FUZZ=ON \
	  -DCOLORBOOK_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build build-fuzz -j $(JOBS) --target nrbf_fuzz platform_png_fuzz history_fuzz import_fuzz
	cd build-fuzz && ctest -R '\.fuzz\.' --output-on-failure -j 2

# The browser build: build-web/ holds index.html, colorbook.js, colorbook.wasm and the asset
# bundle colorbook.data (the native build generates the assets). Serve the folder over HTTP,
# e.g. `python3 -m http.server -d build-web 8000`: a WebAssembly page does not load from file://.
web: build
	@bash scripts/install-deps.sh --web
	emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DCOLORBOOK_ASSETS_FROM=$(abspath $(BUILD))/assets $(CMAKE_FLAGS) >/dev/null
	cmake --build $(WEB_BUILD) -j $(JOBS)

# The browser build in real browsers: Debian's chromium (headless), Firefox ESR and WebKitGTK (each
# in a window on an Xvfb display of its own), at a phone's size, serving build-web/ itself on
# 127.0.0.1 (tests/web/; CB_ENGINES=chromium,firefox,webkit picks engines). The drivers' one npm
# package (ws, for Firefox's WebDriver BiDi) comes from tests/web/package-lock.json.
.PHONY: test-web
test-web: web
	@bash scripts/install-deps.sh --web --browser
	@$(MAKE) --no-print-directory tests/web/node_modules/.package-lock.json
	CB_WEB_BUILD=$(abspath $(WEB_BUILD)) CB_ASSETS=$(abspath $(BUILD))/assets node --test tests/web/*_test.js

tests/web/node_modules/.package-lock.json: tests/web/package-lock.json tests/web/package.json
	cd tests/web && npm ci --no-audit --no-fund --loglevel=error

# Installs the app as a desktop app under PREFIX (binary, assets, menu entry, icons, AppStream
# data, manual page); DESTDIR is put before every path, as packagers expect.
PREFIX ?= /usr/local
.PHONY: install deb
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# A Debian package of the same, build/package/colorbook_<version>_<arch>.deb (installs under /usr;
# its dependencies come from dpkg-shlibdeps). Install it with `sudo apt install ./build/package/colorbook_*.deb`.
deb: build
	cd $(BUILD) && cpack -G DEB

bench: build
	@for b in $(BUILD)/bench/*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz $(WEB_BUILD)

# The code's form: one clang-format style (.clang-format) and clang-tidy clean over src/
# (.clang-tidy, with the native build's compile database; the browser backend, which only the
# browser build compiles, is not in it). `make format` rewrites the files in the style.
CB_CXX_FILES = $(shell git ls-files '*.cpp' '*.h' | grep -E '^(src|tests|bench|fuzz|examples|tools)/')
.PHONY: lint format format-check tidy
lint: format-check tidy

format:
	@bash scripts/install-deps.sh
	@clang-format -i $(CB_CXX_FILES)

format-check:
	@bash scripts/install-deps.sh
	@clang-format --dry-run -Werror $(CB_CXX_FILES) && echo "format: every C++ file in the style"

tidy: build
	run-clang-tidy -p $(BUILD) -j $(JOBS) -quiet '$(abspath src)/.*\.cpp$$' > $(BUILD)/clang-tidy.log 2>&1 || true
	@if grep -E 'warning:|error:' $(BUILD)/clang-tidy.log; then echo "clang-tidy: findings above (whole log: $(BUILD)/clang-tidy.log)"; exit 1; fi
	@echo "clang-tidy: clean"
