#!/usr/bin/env bash
# Starts the game: in a window when a display is available, otherwise headless with the autoplay
# bot, writing screenshots to out/.
set -euo pipefail
exe="$1"; shift || true
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe" "$@"
fi
mkdir -p out
exec "$exe" --headless --autoplay --levels 3 --screenshot out/level.png "$@"
