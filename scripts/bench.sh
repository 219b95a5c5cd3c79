#!/usr/bin/env bash
# Runs every benchmark program of the release build and writes one table, out/bench.md, with each
# benchmark's median and spread over the repetitions, the machine's core count and its load before
# and after, the peak resident memory of a 10-level bot run with and without pictures (and with
# pictures on a first launch's empty caches), and the web build's size when build-web/ exists.
# Works from any folder; builds the release preset first when needed. Exits non-zero when a program
# fails or a benchmark reports an error.
#
#   scripts/bench.sh                  # everything, 3 repetitions
#   REPS=5 FILTER=SteadyPlay scripts/bench.sh
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
REPS="${REPS:-3}"
# The programs start the game: nothing is recorded into the user's analytics. The audio output is
# left as the machine has it (OpenAL's null output alone adds about 9 MB to the bot's peak memory).
export PELLOW_ANALYTICS_CONSENT=0
FILTER="${FILTER:-}"
BUILD="$ROOT/build/release"
OUT="$ROOT/out"
RAW="$OUT/bench"
mkdir -p "$RAW"
rm -f "$RAW"/*.json "$RAW"/*.log

make --no-print-directory -C "$ROOT" build ${JOBS:+JOBS=$JOBS} >/dev/null

cores="$(nproc)"
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
failed=0

for program in "$BUILD"/bench/*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  name="$(basename "$program")"
  if [ -n "$FILTER" ] && [[ "$name" != *"$FILTER"* ]]; then continue; fi
  echo "bench: $name"
  if [ "$name" = StartupBench ]; then
    # Not a Google Benchmark program: each run is a fresh process, and it prints its own table
    # (cache, first, min, max, play, min, max, programs, cached), read back below.
    if ! "$program" --runs "$REPS" >"$RAW/$name.log" 2>&1; then
      echo "bench: $name exited with an error (see $RAW/$name.log)" >&2
      failed=1
    fi
    continue
  fi
  if ! "$program" --benchmark_repetitions="$REPS" --benchmark_report_aggregates_only=true \
      --benchmark_out="$RAW/$name.json" --benchmark_out_format=json \
      >"$RAW/$name.log" 2>&1; then
    echo "bench: $name exited with an error (see $RAW/$name.log)" >&2
    failed=1
  fi
done

# Peak resident memory of the bot playing 10 levels, headless, with and without pictures.
rss_run() {
  python3 - "$@" <<'PY'
import resource, subprocess, sys
code = subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024.0
print(f"{code} {peak:.1f}")
PY
}
if [ -z "$FILTER" ] || [[ "PeakMemory" == *"$FILTER"* ]]; then
  echo "bench: peak memory of a 10-level bot run"
  shots="$(mktemp -d)"
  read -r code_plain rss_plain < <(rss_run "$BUILD/app/pellow" --headless --autoplay --levels 10 --seed 3)
  # A first launch: empty driver shader cache and program cache (both live under XDG_CACHE_HOME);
  # the run after it finds them filled, as every later launch does.
  read -r code_cold rss_cold < <(XDG_CACHE_HOME="$shots/cache" rss_run "$BUILD/app/pellow" --headless \
    --autoplay --levels 10 --seed 3 --screenshot "$shots/level.png")
  read -r code_pics rss_pics < <(XDG_CACHE_HOME="$shots/cache" rss_run "$BUILD/app/pellow" --headless \
    --autoplay --levels 10 --seed 3 --screenshot "$shots/level.png")
  rm -rf "$shots"
  [ "$code_plain" = 0 ] || { echo "bench: the bot run without pictures failed ($code_plain)" >&2; failed=1; }
  [ "$code_cold" = 0 ] || { echo "bench: the first bot run with pictures failed ($code_cold)" >&2; failed=1; }
  [ "$code_pics" = 0 ] || { echo "bench: the bot run with pictures failed ($code_pics)" >&2; failed=1; }
  printf '{"plain_mb": %s, "pictures_first_mb": %s, "pictures_mb": %s}\n' "$rss_plain" "$rss_cold" \
    "$rss_pics" >"$RAW/PeakMemory.json"
fi

load_after="$(cut -d' ' -f1-3 /proc/loadavg)"

python3 - "$RAW" "$OUT/bench.md" "$cores" "$load_before" "$load_after" "$REPS" "$ROOT" <<'PY' || failed=1
import glob, json, os, subprocess, sys

raw, out, cores, load_before, load_after, reps, root = sys.argv[1:]
lines = []
commit = subprocess.run(["git", "-C", root, "rev-parse", "--short", "HEAD"], capture_output=True,
                        text=True).stdout.strip() or "unknown"
lines.append("# Benchmarks")
lines.append("")
lines.append(f"Commit {commit}; {cores} cores; load average (1, 5, 15 min) {load_before} before, "
             f"{load_after} after; {reps} repetitions, median and spread (coefficient of variation) "
             "over them (for start-up, the lowest and highest of its runs). Per-frame counters (p50, p99) "
             "are within one repetition.")
lines.append("")
lines.append("| Benchmark | Median | Spread | Counters (median) |")
lines.append("|---|---:|---:|---|")
errors = []
for path in sorted(glob.glob(os.path.join(raw, "*.json"))):
    name = os.path.basename(path)[:-5]
    if name == "PeakMemory":
        continue
    try:
        with open(path) as f:
            data = json.load(f)
    except (OSError, ValueError) as e:
        errors.append(f"{name}: unreadable results ({e})")
        continue
    rows = {}
    for b in data.get("benchmarks", []):
        if b.get("error_occurred"):
            errors.append(f"{b.get('name', name)}: {b.get('error_message', 'error')}")
            continue
        run = b.get("run_name", b["name"])
        kind = b.get("aggregate_name", "")
        rows.setdefault(run, {})[kind] = b
    for run, aggregates in rows.items():
        median = aggregates.get("median") or aggregates.get("")
        if median is None:
            continue
        cv = aggregates.get("cv")
        unit = median.get("time_unit", "ns")
        spread = f"{cv['real_time'] * 100:.1f} %" if cv else "-"
        skip = {"name", "run_name", "run_type", "aggregate_name", "aggregate_unit", "family_index",
                "per_family_instance_index", "repetitions", "repetition_index", "threads", "iterations",
                "real_time", "cpu_time", "time_unit", "error_occurred", "error_message"}
        counters = []
        for key, value in median.items():
            if key in skip or not isinstance(value, (int, float)):
                continue
            # The frame table keeps the headline counters; the per-system ones are in the json.
            if run.startswith(("SteadyPlayFrame", "StandingStillFrame")) and key.startswith(("sys_", "upd_")):
                continue
            counters.append(f"{key}={value:.4g}")
        lines.append(f"| {data.get('context', {}).get('executable', name).split('/')[-1]}: {run} | "
                     f"{median['real_time']:.4g} {unit} | {spread} | {' '.join(counters)} |")

# Start-up: the start-up program's own table, times from process start in milliseconds.
startup = os.path.join(raw, "StartupBench.log")
if os.path.exists(startup):
    with open(startup) as f:
        rows = [line.split() for line in f]
    found = False
    for row in rows:
        if len(row) == 9 and row[0] in ("cold", "warm"):
            cache = row[0]
            first, first_lo, first_hi, play, play_lo, play_hi = (float(v) for v in row[1:7])
            lines.append(f"| StartupBench: first frame, {cache} cache | {first:.4g} ms | "
                         f"{first_lo:.4g}-{first_hi:.4g} ms | programs={row[7]} cached={row[8]} |")
            lines.append(f"| StartupBench: first play frame, {cache} cache | {play:.4g} ms | "
                         f"{play_lo:.4g}-{play_hi:.4g} ms |  |")
            found = True
    if not found:
        errors.append("StartupBench: no cold or warm row in its table")

# The slowest systems and component updates of the steady-play frame.
frame = os.path.join(raw, "SystemFrameBench.json")
if os.path.exists(frame):
    with open(frame) as f:
        data = json.load(f)
    for b in data.get("benchmarks", []):
        if b.get("aggregate_name") != "median" or b.get("error_occurred"):
            continue
        parts = sorted(((v, k) for k, v in b.items() if k.startswith(("sys_", "upd_")) and isinstance(v, (int, float))),
                       reverse=True)[:8]
        lines.append("")
        lines.append(f"{b['run_name']}, slowest systems and updates (us per frame): " +
                     ", ".join(f"{k[:-3]} {v:.3g}" for v, k in parts))

memory = os.path.join(raw, "PeakMemory.json")
if os.path.exists(memory):
    with open(memory) as f:
        m = json.load(f)
    lines.append("")
    lines.append(f"Peak resident memory, 10-level bot run (seed 3): {m['plain_mb']} MB without pictures, "
                 f"{m['pictures_mb']} MB with a picture per level (GL on; "
                 f"{m['pictures_first_mb']} MB on a first launch, with empty shader and program caches).")

web = os.path.join(root, "build-web")
if os.path.isdir(web):
    import gzip
    parts = []
    total = 0
    for ext in ("wasm", "js", "data"):
        for p in sorted(glob.glob(os.path.join(web, f"*.{ext}"))):
            with open(p, "rb") as f:
                size = len(gzip.compress(f.read(), 9))
            total += size
            parts.append(f"{os.path.basename(p)} {size / 1e6:.2f} MB")
    if parts:
        lines.append("")
        lines.append(f"Web build, gzip -9: {', '.join(parts)}; total {total / 1e6:.2f} MB.")

if errors:
    lines.append("")
    lines.append("Errors:")
    lines.extend(f"- {e}" for e in errors)
with open(out, "w") as f:
    f.write("\n".join(lines) + "\n")
print("\n".join(lines))
for e in errors:
    print(f"bench: error: {e}", file=sys.stderr)
sys.exit(1 if errors else 0)
PY

if [ "$failed" -ne 0 ]; then
  echo "bench: FAILED (table in $OUT/bench.md)" >&2
  exit 1
fi
echo "bench: wrote $OUT/bench.md"
