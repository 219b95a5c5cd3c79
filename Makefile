# Top-level entry points. `make run` and `make test` do all the set-up on a fresh Debian machine.
PRESET ?= release
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)
# Lets ccache share its cache between clones in different folders (CI builds a fresh clone).
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: all deps configure build run test test-release test-asan bench format tidy clean web serve

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

# Plays the game: a window when a display is there, otherwise the autoplay bot headless.
run: build
	@bash scripts/run.sh $(BUILD_DIR)/app/pellow

# Unit, render and integration tests in the release build, then again under ASan + UBSan.
test: deps
	@$(MAKE) --no-print-directory test-release
	@$(MAKE) --no-print-directory test-asan

test-release:
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)
	@ctest --preset release

test-asan:
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan

# The browser version in build-web/ (Debian's Emscripten), and a local server for it.
web: deps
	@JOBS=$(JOBS) bash scripts/web-build.sh

serve: web
	@python3 scripts/serve.py --root build-web --port $(or $(PORT),8080)

# Every source through clang-tidy, whatever the cache holds (make test may check only recent changes
# on a small machine with a cold cache).
tidy: build
	@python3 scripts/check-tidy.py --all

# Every benchmark program, the bot's peak memory and the web size: one table in out/bench.md.
bench:
	@JOBS=$(JOBS) bash scripts/bench.sh

format:
	@find app core engine game rendering tests bench tools -name '*.h' -o -name '*.cpp' | xargs clang-format -i

clean:
	rm -rf build out build-web
