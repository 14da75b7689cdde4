#!/usr/bin/env bash
# Builds the fuzz preset (every object instrumented) and runs the harnesses:
# each for FUZZ_SECONDS on one core, FUZZ_JOBS at a time, from a copy of its
# corpus in fuzz/corpus, with its dictionary from fuzz/dict. Prints one row
# per harness (runs, exec/s, coverage at start and end, corpus size before
# and after, outcome) and appends it to build/fuzz/runs.tsv, so the time
# spent per harness adds up over several runs. Exits non-zero when any
# harness crashed, timed out or leaked; the reproducer's path is printed.
#
# Usage: scripts/fuzz-run.sh [--merge] [harness ...]
#   --merge   new inputs of at most FUZZ_MERGE_MAX_LEN bytes that add
#             coverage are merged back into fuzz/corpus (review, then commit)
# Environment: FUZZ_SECONDS (60), FUZZ_JOBS (2), FUZZ_MERGE_MAX_LEN (4096),
#              FUZZ_TIMEOUT (10: seconds one input may take; a loaded machine
#              or the movie harness under the sanitizers may need more),
#              FUZZ_SKIP_BUILD=1 to run what is built.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
SECONDS_EACH=${FUZZ_SECONDS:-60}
JOBS=${FUZZ_JOBS:-2}
MERGE_MAX_LEN=${FUZZ_MERGE_MAX_LEN:-4096}
TIMEOUT=${FUZZ_TIMEOUT:-10}
BUILD="$ROOT/build/fuzz"
MERGE=0
HARNESSES=()
for arg in "$@"; do
  case "$arg" in
    --merge) MERGE=1 ;;
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
    -*) echo "fuzz-run: unknown option $arg" >&2; exit 2 ;;
    *) HARNESSES+=("$arg") ;;
  esac
done

if [ "${FUZZ_SKIP_BUILD:-0}" != 1 ]; then
  (cd "$ROOT" && cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j "$JOBS")
fi
if [ ${#HARNESSES[@]} -eq 0 ]; then
  for corpus in "$ROOT"/fuzz/corpus/*/; do HARNESSES+=("$(basename "$corpus")"); done
fi

RUN="$BUILD/run"
mkdir -p "$RUN"

# One harness: copy the corpus, fuzz, keep the log. Runs in the background.
fuzz_one() {
  local name=$1 work="$RUN/$1"
  rm -rf "$work" && mkdir -p "$work/corpus" "$work/artifacts"
  cp "$ROOT/fuzz/corpus/$name"/* "$work/corpus/" 2>/dev/null || true
  local dict=()
  [ -f "$ROOT/fuzz/dict/$name.dict" ] && dict=(-dict="$ROOT/fuzz/dict/$name.dict")
  local status=0
  /usr/bin/time -o "$work/cpu" -f '%U %S' "$BUILD/fuzz/$name" "$work/corpus" "${dict[@]}" \
    -max_total_time="$SECONDS_EACH" -timeout="$TIMEOUT" -rss_limit_mb=2048 -print_final_stats=1 \
    -close_fd_mask=1 -artifact_prefix="$work/artifacts/" >"$work/log" 2>&1 || status=$?
  echo "$status" >"$work/status"
}

for name in "${HARNESSES[@]}"; do
  [ -x "$BUILD/fuzz/$name" ] || { echo "fuzz-run: $BUILD/fuzz/$name is not built" >&2; exit 2; }
done
running=0
for name in "${HARNESSES[@]}"; do
  if [ "$running" -ge "$JOBS" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_one "$name" &
  running=$((running + 1))
done
wait || true

failed=0
printf '%-24s %8s %10s %8s %6s %13s %13s  %s\n' harness cpu-s runs exec/s cov corpus-before corpus-after outcome
for name in "${HARNESSES[@]}"; do
  work="$RUN/$name"
  log="$work/log"
  status=$(cat "$work/status")
  start=$(grep -m1 -o 'INITED cov: [0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  end=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || echo "$start")
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  # CPU seconds, not wall: on a busy machine the harness gets less than its time.
  spent=$(awk 'END { printf "%d", $1 + $2 }' "$work/cpu" 2>/dev/null || echo 0)
  before=$(find "$ROOT/fuzz/corpus/$name" -type f | wc -l)
  after=$(find "$work/corpus" -type f | wc -l)
  outcome=clean
  artifact=$(find "$work/artifacts" -type f | head -1)
  if [ "$status" != 0 ] || [ -n "$artifact" ]; then
    outcome="FAILED (exit $status) ${artifact:-see $log}"
    failed=1
  fi
  printf '%-24s %8s %10s %8s %6s %13s %13s  %s\n' "$name" "$spent" "$runs" "$rate" "$start→$end" "$before" "$after" "$outcome"
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$(date -u +%FT%TZ)" \
    "$(git -C "$ROOT" rev-parse --short HEAD 2>/dev/null || echo -)" "$name" "$spent" "$runs" "$rate" \
    "$start" "$end" "$before" "$after" "$outcome" >>"$BUILD/runs.tsv"

  if [ "$MERGE" = 1 ] && [ "$outcome" = clean ]; then
    small="$work/small"
    rm -rf "$small" && mkdir -p "$small"
    find "$work/corpus" -type f -size -"$((MERGE_MAX_LEN + 1))"c -exec cp {} "$small/" \;
    "$BUILD/fuzz/$name" -merge=1 -close_fd_mask=1 "$ROOT/fuzz/corpus/$name" "$small" >"$work/merge.log" 2>&1 ||
      { echo "fuzz-run: merging $name failed, see $work/merge.log" >&2; failed=1; }
  fi
done
echo "(rows appended to $BUILD/runs.tsv)"
exit "$failed"
