#!/usr/bin/env bash
# Fails when a C++ source differs from what clang-format makes of it (.clang-format at the root).
# Lists each file that differs; `make format` rewrites them. Usage: check-format.sh [ROOT]
set -uo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root" || exit 2
command -v clang-format >/dev/null || { echo "check-format: clang-format is not installed" >&2; exit 2; }

mapfile -t files < <(find app core engine game rendering tests bench tools \
    -path tests/fixtures -prune -o \( -name '*.h' -o -name '*.cpp' \) -print 2>/dev/null | sort)
bad=0
for f in "${files[@]}"; do
    if ! clang-format --dry-run -Werror "$f" >/dev/null 2>&1; then
        echo "$f"
        bad=$((bad + 1))
    fi
done
if [ "$bad" -ne 0 ]; then
    echo "check-format: $bad of ${#files[@]} files differ from clang-format (run make format)" >&2
    exit 1
fi
