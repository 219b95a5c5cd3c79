#!/usr/bin/env bash
# Fails when a C++ source differs from what clang-format makes of it (.clang-format at the root).
# Lists each file that differs; `make format` rewrites them. Usage: check-format.sh [ROOT]
set -uo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root" || exit 2
command -v clang-format >/dev/null || { echo "check-format: clang-format is not installed" >&2; exit 2; }

mapfile -t files < <(find app core engine game rendering tests bench tools \
    -path tests/fixtures -prune -o \( -name '*.h' -o -name '*.cpp' \) -print 2>/dev/null | sort)
# One clang-format per file, run side by side: the tree is large and each file is independent.
mapfile -t differ < <(printf '%s\0' "${files[@]}" | xargs -0 -n 16 -P "$(nproc)" sh -c \
    'for f in "$@"; do clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || echo "$f"; done' sh | sort)
bad=${#differ[@]}
for f in "${differ[@]}"; do echo "$f"; done
if [ "$bad" -ne 0 ]; then
    echo "check-format: $bad of ${#files[@]} files differ from clang-format (run make format)" >&2
    exit 1
fi
