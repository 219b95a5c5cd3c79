#!/usr/bin/env bash
# The tidy gate over a small tree with known findings: it must report each of them once, keep quiet
# about the one marked NOLINT, answer the same from its cache, and check a file again when a header
# it includes changes. Usage: check-tidy-selftest.sh ROOT
set -euo pipefail
root="$1"
command -v clang-tidy >/dev/null || exit 77
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$root/tests/fixtures/tidy" "$work/tree"
cp "$root/.clang-tidy" "$work/tree/"
export PELLOW_TIDY_CACHE="$work/cache"
gate() { python3 "$root/scripts/check-tidy.py" --root "$work/tree" --build "$work/tree" 2>"$work/err"; }

expect() {  # expect RC FINDINGS...: the exit code and the exact list of findings
    local want_rc="$1" rc=0
    shift
    gate >"$work/out" || rc=$?
    printf '%s\n' "$@" | sed '/^$/d' >"$work/want"
    sed 's/: warning: .* \[/ [/' "$work/out" >"$work/got"
    if [ "$rc" -ne "$want_rc" ] || ! diff -u "$work/want" "$work/got"; then
        echo "check-tidy-selftest: exit $rc (want $want_rc)"; cat "$work/out" "$work/err"; exit 1
    fi
}

all=("engine/Grid.cpp:4:12 [bugprone-narrowing-conversions]" "engine/Grid.cpp:4:12 [bugprone-integer-division]"
     "engine/Grid.h:7:12 [bugprone-implicit-widening-of-multiplication-result]")
expect 1 "${all[@]}"
expect 1 "${all[@]}"
grep -q '(1 unchanged since the last run)' "$work/err" || { echo "second run did not use the cache"; cat "$work/err"; exit 1; }

# Fixing the header must reach the source that includes it.
sed -i 's/cells + row \* width/cells + std::ptrdiff_t{row} * width/' "$work/tree/engine/Grid.h"
expect 1 "${all[@]:0:2}"
sed -i 's|return total / count;|return static_cast<float>(total) / static_cast<float>(count);|' "$work/tree/engine/Grid.cpp"
expect 0
echo "check-tidy-selftest: ok"
