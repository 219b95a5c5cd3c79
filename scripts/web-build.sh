#!/usr/bin/env bash
# Builds the browser version into build-web/: pellow.js, pellow.wasm, pellow.data, the shell page,
# the web app manifest and icons, and a .gz and .br copy of every text and binary file the server
# may send compressed. Uses Debian's Emscripten offline (its Node modules under /usr/share/nodejs).
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
OUT=build-web

if ! command -v em++ >/dev/null 2>&1; then
  echo "web-build: em++ not found; run scripts/install-deps.sh (Debian package emscripten)" >&2
  exit 1
fi
export NODE_PATH=/usr/share/nodejs
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1

start=$(date +%s)
cmake --preset web >/dev/null
cmake --build --preset web -j "$JOBS"

cp web/index.html web/manifest.webmanifest "$OUT"/
mkdir -p "$OUT"/icons
cp web/icons/*.png "$OUT"/icons/

# Precompressed copies for the server; PNGs are compressed already.
for f in "$OUT"/pellow.js "$OUT"/pellow.wasm "$OUT"/pellow.data "$OUT"/index.html "$OUT"/manifest.webmanifest; do
  if [ ! -e "$f.gz" ] || [ "$f" -nt "$f.gz" ]; then gzip -9 -n -k -f "$f"; fi
  if command -v brotli >/dev/null 2>&1 && { [ ! -e "$f.br" ] || [ "$f" -nt "$f.br" ]; }; then
    brotli -q 11 -k -f "$f"
  fi
done
echo "web-build: $OUT/ ready in $(( $(date +%s) - start )) s"
