#!/usr/bin/env bash
# Runs one libFuzzer target: scripts/fuzz.sh TARGET SECONDS [extra libFuzzer flags]
# Targets: config prefab gltf png ogg ttf font. Builds them with clang in build/fuzz (ASan + UBSan +
# libFuzzer), starts from the committed seeds in tests/fuzz/corpus/TARGET and keeps what it learns in
# out/fuzz/TARGET/corpus. A crash is written to out/fuzz/TARGET/ and ends the run with a non-zero exit.
# Minimise a crash with `-minimize_crash=1 -runs=10000 CRASHFILE`, fix it, then copy it into the
# corpus folder so the replay test (make test) keeps checking it.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 2 ]; then
  echo "usage: $0 TARGET SECONDS [libFuzzer flags...]" >&2
  exit 1
fi
target=$1
seconds=$2
shift 2
case "$target" in
  config|prefab|gltf|png|ogg|ttf|font) ;;
  *) echo "unknown fuzz target '$target' (config prefab gltf png ogg ttf font)" >&2; exit 1 ;;
esac

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
build=build/fuzz
jobs=${JOBS:-3}
# Several targets may be started at once: one build at a time.
mkdir -p build
exec 9>"$build.lock"
flock 9
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPELLOW_SANITIZE=ON -DPELLOW_FUZZ=ON -DPELLOW_WERROR=OFF -DPELLOW_BUILD_BENCH=OFF \
    -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
fi
cmake --build "$build" -j "$jobs" --target "pellow_fuzz_$target"
flock -u 9

out=out/fuzz/$target
mkdir -p "$out/corpus"
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy PELLOW_ANALYTICS_CONSENT=0
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
exec "$build/tests/fuzz/pellow_fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$out/" "$@" "$out/corpus" "tests/fuzz/corpus/$target"
