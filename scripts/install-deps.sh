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
  # HTTP for the analytics collector sink (desktop)
  libcurl4-openssl-dev
  # offscreen GL (Mesa llvmpipe) for render tests and headless screenshots, Xvfb for window tests
  libgl1-mesa-dri libegl1 libgles2 xvfb xauth
  # shader validation
  glslang-tools
  # source gates: formatting check and the bug-prone/performance lint
  clang-format clang-tidy
  # audio fixture and music generators (oggenc)
  vorbis-tools python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  [[ "$p" == \#* ]] && continue
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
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
echo "install-deps: done"
