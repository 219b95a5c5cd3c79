#!/usr/bin/env bash
# Prints the raw, gzip and brotli sizes of what a browser downloads from build-web/.
set -euo pipefail
cd "$(dirname "$0")/../build-web"
total_raw=0 total_gz=0 total_br=0
printf '%-22s %10s %10s %10s\n' file raw gzip brotli
for f in pellow.wasm pellow.js pellow.data index.html; do
  raw=$(stat -c %s "$f"); gz=$(stat -c %s "$f.gz" 2>/dev/null || echo 0); br=$(stat -c %s "$f.br" 2>/dev/null || echo 0)
  total_raw=$((total_raw + raw)); total_gz=$((total_gz + gz)); total_br=$((total_br + br))
  printf '%-22s %10d %10d %10d\n' "$f" "$raw" "$gz" "$br"
done
printf '%-22s %10d %10d %10d\n' total "$total_raw" "$total_gz" "$total_br"
