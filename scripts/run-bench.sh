#!/usr/bin/env bash
# Runs the benchmarks pinned to one core, 9 repetitions interleaved at
# random, and prints for every pair the ratio of the best repetitions
# (own ÷ rival, in items per second: above 1 means ours is faster). Then
# the frame benchmarks of the game (medians per frame), the presentation
# benchmarks under a display (Xvfb is started when none is there and it is
# installed) and the start-up to the main menu.
# A figure for people, not a test. Usage: run-bench.sh <build dir> [filter]
set -euo pipefail

BUILD=${1:-build/bench}
FILTER=${2:-.}
BIN="$BUILD/bench/elk_bench"
MIN_TIME=${ELK_BENCH_MIN_TIME:-0.05}
[ -x "$BIN" ] || { echo "run-bench: $BIN not found; build the bench preset first" >&2; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/elk-bench.XXXXXX")
XVFB_PID=""
cleanup() {
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

# The last core, so the machine's first core keeps serving everything else.
CORE=$(( $(nproc) - 1 ))
PIN=()
if command -v taskset >/dev/null 2>&1; then PIN=(taskset -c "$CORE"); fi

run() {  # run <binary> <json out> [extra flags]
  local bin=$1 out=$2
  shift 2
  "${PIN[@]}" "$bin" "$@" \
    --benchmark_filter="$FILTER" \
    --benchmark_repetitions=9 \
    --benchmark_enable_random_interleaving=true \
    --benchmark_min_time="$MIN_TIME" \
    --benchmark_out="$out" --benchmark_out_format=json \
    --benchmark_format=console --benchmark_display_aggregates_only=true >&2
}

run "$BIN" "$WORK/elk.json"
if [ -x "$BUILD/bench/frame_bench" ]; then
  run "$BUILD/bench/frame_bench" "$WORK/frame.json"
fi
if [ -x "$BUILD/bench/present_bench" ]; then
  if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null 2>&1; then
    Xvfb :97 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=:97
    sleep 1
  fi
  run "$BUILD/bench/present_bench" "$WORK/present.json"
fi

python3 - "$WORK" <<'PY'
import glob, json, os, sys
from collections import defaultdict

best = defaultdict(float)   # name -> best items per second over the repetitions
times = defaultdict(list)   # name -> real time per iteration of each repetition, ns
for path in sorted(glob.glob(os.path.join(sys.argv[1], "*.json"))):
    try:
        runs = json.load(open(path)).get("benchmarks", [])
    except ValueError:
        continue
    for r in runs:
        if r.get("run_type") != "iteration":
            continue
        best[r["run_name"]] = max(best[r["run_name"]], r.get("items_per_second", 0.0))
        scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[r.get("time_unit", "ns")]
        times[r["run_name"]].append(r["real_time"] * scale)

# Ours: "own" (the blitter), "own_tree" (through the display tree),
# "own_screen" (our presenter); every other implementation of the same
# operation and content is a rival, "own_direct" included.
OWN = {"own", "own_tree", "own_screen"}
def split(name):
    p = name.split("/")
    return (p[0], p[1], "/".join(p[2:])) if len(p) >= 3 else None

rows, others = [], []
for name, own in sorted(best.items()):
    s = split(name)
    if not s or s[1] not in OWN:
        if not s or not any(split(n) and split(n)[1] in OWN and split(n)[0] == s[0] and split(n)[2] == s[2] for n in best):
            others.append(name)
        continue
    for rival_name, rival in sorted(best.items()):
        r = split(rival_name)
        if r and r[0] == s[0] and r[2] == s[2] and r[1] not in OWN and rival > 0:
            rows.append((s[0], s[1], s[2], r[1], own, rival))

print(f"{'pair':58} {'own M/s':>10} {'rival M/s':>10} {'own/rival':>10}")
for op, impl, rest, rimpl, own, rival in rows:
    pair = f"{op}/{impl} vs {rimpl} {rest}"
    print(f"{pair:58} {own / 1e6:10.3f} {rival / 1e6:10.3f} {own / rival:10.2f}")
# Benchmarks without a rival: their median time per item (a frame, for
# the frame benchmarks) and best rate.
for name in others:
    t = sorted(times[name])
    median = t[len(t) // 2] if t else 0
    print(f"{name:58} median {median / 1e6:8.3f} ms/iteration  best {best[name] / 1e6:10.3f} M items/s")
PY
echo "load: $(uptime)"
if [ -x "$BUILD/src/heartline" ] && [ -d "$BUILD/data" ]; then
  bash "$(dirname "$0")/run-startup.sh" "$BUILD"
fi
