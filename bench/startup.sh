#!/bin/sh
# Start-up and memory of the real window on two cores under a virtual X server, as medians of
# several runs:
#   - the first menu frame, in ms from the process's start to its first presented picture (the
#     kernel's start time of the process, in 10 ms steps, so only the median of several runs says
#     much), with the start-up steps of the median run;
#   - the slowest frame after the first in the first 5 s (each run is 5 s of the menu);
#   - the peak resident memory of the window in the menu (those runs), and of a 20 s window run in
#     zone 1 flown by the autopilot, and of a headless 400 s zone-1 run.
#
# Each menu run is followed by one of bench/window_floor (built beside the game), a bare SDL window
# with its GL renderer and nothing of the game: its first frame and peak memory are the driver's
# fixed cost, which the game's figures include and cannot go under. A second bare window draws with
# SDL's software renderer instead, which loads no GL driver: what a first frame costs without one.
#
#   bench/startup.sh build/release/zonefall [RUNS]
#
# Builds nothing. Needs xvfb-run, taskset and /usr/bin/time. RUNS defaults to 7.
set -eu
bin=${1:?usage: startup.sh ZONEFALL_BINARY [RUNS]}
runs=${2:-7}
[ -x "$bin" ] || { echo "startup.sh: $bin is not a program" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "startup.sh: needs /usr/bin/time" >&2; exit 2; }
floor="$(dirname "$bin")/bench/window_floor"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
echo "cores: $(nproc --all) on the machine, these runs on cores 0 and 1; $runs runs each"

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "?"; else print v[int((NR + 1) / 2)] }'; }

# window ARGS...: one run in the window; its frame report in $scratch/stats.txt, its peak memory
# (KB) in $scratch/rss.txt.
window() {
  rm -rf "$scratch/data" "$scratch/stats.txt" "$scratch/rss.txt"
  if ! taskset -c 0,1 xvfb-run -a -s "-screen 0 1280x720x24" /usr/bin/time -f "%M" -o "$scratch/rss.txt" "$bin" \
      --data-dir "$scratch/data" --config-dir "$scratch/data" --log "$scratch/log.txt" \
      --stats "$scratch/stats.txt" "$@" 2>"$scratch/err.txt"; then
    echo "(a run failed)" >&2
    grep -v '^ALSA lib' "$scratch/err.txt" >&2 || true
  fi
}

: >"$scratch/first"; : >"$scratch/early"; : >"$scratch/menu_rss"; : >"$scratch/steps"
: >"$scratch/floor_first"; : >"$scratch/floor_rss"; : >"$scratch/soft_first"; : >"$scratch/soft_rss"
i=0
while [ "$i" -lt "$runs" ]; do
  i=$((i + 1))
  window --seconds 5
  first=$(sed -n 's/^first frame ms \([0-9]*\) after process start$/\1/p' "$scratch/stats.txt")
  early=$(sed -n 's/^slowest frame after the first in the first 5 s ms \([0-9.]*\)$/\1/p' "$scratch/stats.txt")
  echo "${first:-?}" >>"$scratch/first"
  echo "${early:-?}" >>"$scratch/early"
  cat "$scratch/rss.txt" >>"$scratch/menu_rss"
  echo "${first:-?} $(grep '^start-up ms' "$scratch/stats.txt" || echo '?')" >>"$scratch/steps"
  echo "run $i: first frame ${first:-?} ms, slowest frame after it ${early:-?} ms, peak $(cat "$scratch/rss.txt") KB"
  if [ -x "$floor" ]; then
    taskset -c 0,1 xvfb-run -a -s "-screen 0 1280x720x24" /usr/bin/time -f "%M" -o "$scratch/rss.txt" "$floor" \
      >"$scratch/floor.txt" 2>"$scratch/err.txt" || echo "(a bare window run failed)" >&2
    sed -n 's/^first frame ms \([0-9]*\) after process start$/\1/p' "$scratch/floor.txt" >>"$scratch/floor_first"
    cat "$scratch/rss.txt" >>"$scratch/floor_rss"
    taskset -c 0,1 xvfb-run -a -s "-screen 0 1280x720x24" /usr/bin/time -f "%M" -o "$scratch/rss.txt" "$floor" 120 software \
      >"$scratch/floor.txt" 2>"$scratch/err.txt" || echo "(a bare software window run failed)" >&2
    sed -n 's/^first frame ms \([0-9]*\) after process start$/\1/p' "$scratch/floor.txt" >>"$scratch/soft_first"
    cat "$scratch/rss.txt" >>"$scratch/soft_rss"
  fi
done
first=$(median <"$scratch/first")
echo "== the menu"
echo "first frame ms median $first (runs: $(sort -n "$scratch/first" | tr '\n' ' '))"
echo "slowest frame after the first in the first 5 s ms median $(median <"$scratch/early") (runs: $(sort -n "$scratch/early" | tr '\n' ' '))"
echo "median run's $(grep "^$first " "$scratch/steps" | head -n 1 | cut -d' ' -f2-)"
echo "peak memory MB median $(median <"$scratch/menu_rss" | awk '{ printf "%.1f", $1 / 1024 }')"
if [ -s "$scratch/floor_first" ]; then
  echo "== a bare SDL window with its GL renderer (the driver's fixed cost)"
  echo "first frame ms median $(median <"$scratch/floor_first") (runs: $(sort -n "$scratch/floor_first" | tr '\n' ' '))"
  echo "peak memory MB median $(median <"$scratch/floor_rss" | awk '{ printf "%.1f", $1 / 1024 }')"
  echo "== a bare SDL window with SDL's software renderer (no GL driver)"
  echo "first frame ms median $(median <"$scratch/soft_first") (runs: $(sort -n "$scratch/soft_first" | tr '\n' ' '))"
  echo "peak memory MB median $(median <"$scratch/soft_rss" | awk '{ printf "%.1f", $1 / 1024 }')"
fi

: >"$scratch/zone_rss"
i=0
while [ "$i" -lt 3 ]; do
  i=$((i + 1))
  window --zone 1 --pilot auto --seconds 20
  cat "$scratch/rss.txt" >>"$scratch/zone_rss"
done
echo "== zone 1 in the window, 20 s, autopilot (3 runs)"
echo "peak memory MB median $(median <"$scratch/zone_rss" | awk '{ printf "%.1f", $1 / 1024 }')"

: >"$scratch/headless_rss"
i=0
while [ "$i" -lt 3 ]; do
  i=$((i + 1))
  rm -rf "$scratch/data"
  taskset -c 0 /usr/bin/time -f "%M" -o "$scratch/rss.txt" "$bin" --headless --zone 1 --pilot auto --seconds 400 \
    --data-dir "$scratch/data" --config-dir "$scratch/data" --log "$scratch/log.txt" 2>"$scratch/err.txt" ||
    echo "(a headless run failed)" >&2
  cat "$scratch/rss.txt" >>"$scratch/headless_rss"
done
echo "== zone 1 headless, 400 s, autopilot (3 runs)"
echo "peak memory MB median $(median <"$scratch/headless_rss" | awk '{ printf "%.1f", $1 / 1024 }')"
