#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, test and run. Idempotent: when every
# package is already there it prints nothing and touches nothing.
set -euo pipefail

# Build and test toolchain
PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  # libraries the game links or includes
  libsdl2-dev libepoxy-dev libglm-dev libstb-dev nlohmann-json3-dev libtinygltf-dev libopenal-dev
  zlib1g-dev
  # HTTP for the analytics collector sink (desktop)
  libcurl4-openssl-dev
  # offscreen GL (Mesa llvmpipe) for render tests and headless screenshots, Xvfb for window tests
  libgl1-mesa-dri libegl1 libgles2 xvfb xauth
  # shader validation
  glslang-tools
  # fuzzing (scripts/fuzz.sh): clang with libFuzzer and the sanitizer runtimes
  clang libclang-rt-14-dev
  # source gates: formatting check and the bug-prone/performance lint
  clang-format clang-tidy
  # audio fixture and music generators (oggenc)
  vorbis-tools python3
  # the web build (Emscripten), its precompressed files and the browser test (headless Chromium)
  emscripten brotli chromium nodejs
)
# Some nodejs builds bring npm along; Debian's own nodejs needs its npm package.
if ! command -v npm >/dev/null 2>&1; then
  PACKAGES+=(npm)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  [[ "$p" == \#* ]] && continue
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# playwright-core for the browser test, pinned by tests/web/package-lock.json, kept in tests/web.
install_web_test_modules() {
  local dir
  dir="$(cd "$(dirname "$0")/.." && pwd)/tests/web"
  if [ -d "$dir/node_modules/playwright-core" ] || ! command -v npm >/dev/null 2>&1; then
    return 0
  fi
  echo "install-deps: installing playwright-core into tests/web"
  (cd "$dir" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error >/dev/null)
}

if [ ${#missing[@]} -eq 0 ]; then
  install_web_test_modules
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q >/dev/null
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
install_web_test_modules
echo "install-deps: done"
