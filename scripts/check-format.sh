#!/usr/bin/env bash
# Fails when a C++ source differs from what clang-format makes of it (.clang-format at the root).
# Lists each file that differs; `make format` rewrites them. Usage: check-format.sh [ROOT]
set -uo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root" || exit 2
command -v clang-format >/dev/null || { echo "check-format: clang-format is not installed" >&2; exit 2; }

mapfile -t files < <(find app core engine game rendering tests bench tools \
    -path tests/fixtures -prune -o \( -name '*.h' -o -name '*.cpp' \) -print 2>/dev/null | sort)
# Batches of files per clang-format, run side by side: starting the tool costs more than checking a file.
# A file that differs gets "FILE:LINE:COL: error: ... [-Wclang-format-violations]" lines; a batch whose tool
# fails without naming a file (a file it cannot read) is reported as a whole.
mapfile -t differ < <(printf '%s\0' "${files[@]}" | xargs -0 -n 64 -P "$(nproc)" sh -c \
    'out=$(clang-format --dry-run -Werror "$@" 2>&1) && exit 0
     named=$(printf "%s\n" "$out" | sed -n "s/^\(.*\):[0-9]*:[0-9]*: error: .*clang-format-violations.*/\1/p" | sort -u)
     if [ -n "$named" ]; then printf "%s\n" "$named"; else printf "%s\n" "$@"; fi' sh | sort -u)
bad=${#differ[@]}
for f in "${differ[@]}"; do echo "$f"; done
if [ "$bad" -ne 0 ]; then
    echo "check-format: $bad of ${#files[@]} files differ from clang-format (run make format)" >&2
    exit 1
fi
