#!/usr/bin/env bash
# Start-up of the game to its main menu: the whole process from exec to the
# first presented frame of the main menu and its exit, headless on the
# built pack with the stepped clock, repeated; prints the median wall and
# CPU time and the shared libraries the executable maps.
# A figure for people, not a test. Usage: run-startup.sh <build dir> [runs]
set -euo pipefail

BUILD=${1:-build/bench}
RUNS=${2:-21}
EXE="$BUILD/src/heartline"
DATA="$BUILD/data"
[ -x "$EXE" ] || { echo "run-startup: $EXE not found; build first" >&2; exit 1; }
[ -d "$DATA" ] || { echo "run-startup: $DATA not found; build the content first" >&2; exit 1; }
EXE=$(realpath "$EXE")
DATA=$(realpath "$DATA")

HOME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/elk-startup.XXXXXX")
trap 'rm -rf "$HOME_DIR"' EXIT
export XDG_RUNTIME_DIR="$HOME_DIR" XDG_CONFIG_HOME="$HOME_DIR" XDG_DATA_HOME="$HOME_DIR"
cd "$HOME_DIR"

# Iteration 0 opens the first room; iteration 1 presents the main menu.
ARGS=(--data "$DATA" --headless --fixed-step 16 --frames 2)
"$EXE" "${ARGS[@]}" >/dev/null 2>&1  # warms the page cache
for _ in $(seq "$RUNS"); do
  /usr/bin/time -f "%e %U %S" -a -o times.txt "$EXE" "${ARGS[@]}" >/dev/null 2>&1
done

python3 - times.txt "$(ldd "$EXE" | grep -c '=>\|ld-linux')" "$(uptime)" <<'PY'
import statistics, sys
rows = [list(map(float, line.split())) for line in open(sys.argv[1]) if line.strip() and line[0].isdigit()]
wall = statistics.median(r[0] for r in rows) * 1000
cpu = statistics.median(r[1] + r[2] for r in rows) * 1000
print(f"startup/headless/main_menu  runs {len(rows)}  median wall {wall:.0f} ms  median CPU {cpu:.0f} ms  "
      f"libraries linked {sys.argv[2]}")
print(f"load: {sys.argv[3].strip()}")
PY
