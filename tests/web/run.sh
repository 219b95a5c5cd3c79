#!/usr/bin/env bash
# Builds the web version and drives it in headless Chromium (web_test.mjs). Exit 77 = skipped.
# Usage: tests/web/run.sh GRID_HASH_PROGRAM OUTPUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
grid_hash=$1
out=$2
for tool in em++ chromium node; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "web test skipped: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done
if [ ! -d "$here/node_modules/playwright-core" ]; then
  echo "web test skipped: playwright-core is not installed in tests/web (scripts/install-deps.sh installs it)"
  exit 77
fi
mkdir -p "$out"
JOBS=${JOBS:-3} bash "$root/scripts/web-build.sh" > "$out/build.log" 2>&1 || { tail -40 "$out/build.log"; exit 1; }
pairs=(1:0 2:0 777:1 12345:3 40000:4 65534:6)
"$grid_hash" "$root/assets" "${pairs[@]}" > "$out/desktop-grids.txt"
node "$here/web_test.mjs" --root "$root/build-web" --serve "$root/scripts/serve.py" \
  --desktop-grids "$out/desktop-grids.txt" --out "$out" 2>&1 | tee "$out/web-test.log"
exit "${PIPESTATUS[0]}"
