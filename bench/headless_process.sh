#!/bin/bash
# Whole headless processes on one core, start to exit: what a replay, a test or a batch of seeded
# runs really pays (content loading, the player's files, every frame, the final save).
#
#   bench/headless_process.sh build/release/zonefall [CORE] [RUNS]
#
# Builds nothing. Needs bash and taskset. CORE (default 0) is the core the runs are pinned to, RUNS (default
# 5) how many of each are timed; the figures are medians. Goals: zone 1 by the autopilot to 400 s at
# least 2,000 game seconds per wall second, the ship idle and invincible at least 3,000, and a
# one-frame process under 40 ms.
set -eu
bin=${1:?usage: headless_process.sh ZONEFALL_BINARY [CORE] [RUNS]}
core=${2:-0}
runs=${3:-5}
[ -x "$bin" ] || { echo "headless_process.sh: $bin is not a program" >&2; exit 2; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
echo "cores: $(nproc --all) on the machine, these runs on core $core; load average: $(cut -d' ' -f1-3 /proc/loadavg)"

# Runs the game RUNS times with the given options and prints the median wall time and the median
# processor time (user and system), in seconds: on a busy machine the second says more about the
# program and the first about what a user waits.
medians() {
  : >"$scratch/times"
  i=0
  while [ "$i" -lt "$runs" ]; do
    rm -rf "$scratch/data"
    TIMEFORMAT="%3R %3U %3S"
    if ! { time taskset -c "$core" "$bin" --headless --data-dir "$scratch/data" --config-dir "$scratch/data" \
        --log /dev/null "$@" >/dev/null 2>"$scratch/err"; } 2>>"$scratch/times"; then
      cat "$scratch/err" >&2
      exit 1
    fi
    i=$((i + 1))
  done
  wall=$(awk '{ print $1 }' "$scratch/times" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }')
  cpu=$(awk '{ print $2 + $3 }' "$scratch/times" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }')
  echo "$wall $cpu"
}

report_rate() {
  title=$1
  goal=$2
  shift 2
  set -- $(medians "$@")
  echo "$title: $(echo "$1 $2" | awk '{ printf "%.0f game s per wall s (%.3f s), %.0f per processor s (%.3f s)", 400 / $1, $1, 400 / $2, $2 }') (goal: $goal)"
}

report_rate "zone 1, autopilot, 400 s" 2000 --zone 1 --pilot auto --seed 1 --seconds 400
report_rate "zone 1, idle and invincible, 400 s" 3000 --zone 1 --pilot idle --invincible --seed 1 --seconds 400
set -- $(medians --zone 1 --seed 1 --frames 1)
echo "zone 1, one frame: $(echo "$1 $2" | awk '{ printf "%.0f ms wall, %.0f ms processor", $1 * 1000, $2 * 1000 }') (goal: under 40 ms)"
