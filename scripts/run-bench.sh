#!/usr/bin/env bash
# Runs the blitter benchmarks pinned to one core, 9 repetitions interleaved
# at random, and prints for every pair the ratio of the best repetitions
# (own ÷ rival, in pixels per second: above 1 means ours is faster).
# A figure for people, not a test. Usage: run-bench.sh <build dir> [filter]
set -euo pipefail

BUILD=${1:-build/bench}
FILTER=${2:-.}
BIN="$BUILD/bench/elk_bench"
MIN_TIME=${ELK_BENCH_MIN_TIME:-0.05}
[ -x "$BIN" ] || { echo "run-bench: $BIN not found; build the bench preset first" >&2; exit 1; }

OUT=$(mktemp "${TMPDIR:-/tmp}/elk-bench.XXXXXX.json")
trap 'rm -f "$OUT"' EXIT

# The last core, so the machine's first core keeps serving everything else.
CORE=$(( $(nproc) - 1 ))
PIN=()
if command -v taskset >/dev/null 2>&1; then PIN=(taskset -c "$CORE"); fi

"${PIN[@]}" "$BIN" \
  --benchmark_filter="$FILTER" \
  --benchmark_repetitions=9 \
  --benchmark_enable_random_interleaving=true \
  --benchmark_min_time="$MIN_TIME" \
  --benchmark_out="$OUT" --benchmark_out_format=json \
  --benchmark_format=console --benchmark_display_aggregates_only=true >&2

python3 - "$OUT" <<'PY'
import json, sys
from collections import defaultdict

runs = json.load(open(sys.argv[1]))["benchmarks"]
best = defaultdict(float)  # name -> best items per second over the repetitions
for r in runs:
    if r.get("run_type") != "iteration":
        continue
    best[r["run_name"]] = max(best[r["run_name"]], r.get("items_per_second", 0.0))

def parts(name):
    p = name.split("/")
    return p if len(p) == 4 else None

rows, others = [], []
for name, own in sorted(best.items()):
    p = parts(name)
    if not p:
        others.append((name, own))
        continue
    op, impl, content, size = p
    if impl != "own":
        continue
    for rival_name, rival in sorted(best.items()):
        r = parts(rival_name)
        if r and r[0] == op and r[1] != "own" and r[2] == content and r[3] == size and rival > 0:
            rows.append((op, content, size, r[1], own, rival))

print(f"{'pair':44} {'own Gpx/s':>10} {'rival Gpx/s':>12} {'own/rival':>10}")
for op, content, size, rimpl, own, rival in rows:
    pair = f"{op}/own vs {rimpl} {content}/{size}"
    print(f"{pair:44} {own / 1e9:10.3f} {rival / 1e9:12.3f} {own / rival:10.2f}")
# Benchmarks named otherwise have no rival here; their best rate is listed.
for name, rate in others:
    print(f"{name:44} {rate / 1e6:10.3f} M items/s (best)")
PY
