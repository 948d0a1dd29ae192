#!/bin/sh
# Frame rates of the real window on two cores under a virtual X server, at the busiest moments of
# every zone (phase 3 and the boss fight, flown by the autopilot), at one window size and render
# scale, with the frame report (--stats) of each run. Each run is repeated and the median of its
# runs printed, as one machine shared with others gives a spread of a few frames a second.
#
#   bench/render_fps.sh build/release/zonefall [WIDTHxHEIGHT] [RENDER_SCALE] [RUNS] [GAME_SECONDS]
#
# Defaults: 1920x1080, "auto", 3 runs, 20 game seconds. RENDER_SCALE is the settings.toml value
# (window.render_scale: "auto" or 0.5 to 1.0). Vsync is off (window.vsync = false and
# SDL_RENDER_VSYNC=0), so the game keeps its own 60 a second pace and "work" is what a frame costs.
# ZONES (default "1 2 3 4 5 6 7") and PHASES (default "3 4") pick the runs; CORES (default "0,1") the
# two cores they run on. Builds nothing. Needs xvfb-run and taskset.
set -eu
bin=${1:?usage: render_fps.sh ZONEFALL_BINARY [WIDTHxHEIGHT] [RENDER_SCALE] [RUNS] [GAME_SECONDS]}
size=${2:-1920x1080}
scale=${3:-auto}
runs=${4:-3}
seconds=${5:-20}
zones=${ZONES:-1 2 3 4 5 6 7}
phases=${PHASES:-3 4}
cores=${CORES:-0,1}
[ -x "$bin" ] || { echo "render_fps.sh: $bin is not a program" >&2; exit 2; }
case $scale in auto) value='"auto"' ;; *) value=$scale ;; esac
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export SDL_RENDER_VSYNC=0
echo "cores: $(nproc --all) on the machine, these runs on cores $cores; load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "window $size, render scale $scale, $runs runs of $seconds game seconds each, medians"
printf '%-16s %9s %13s %12s %s\n' "run" "mean fps" "slowest sec" "work ms" "render scale (last run)"

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

for zone in $zones; do
  for phase in $phases; do
    : >"$scratch/fps"; : >"$scratch/slow"; : >"$scratch/work"
    for run in $(seq "$runs"); do
      rm -rf "$scratch/data"
      mkdir -p "$scratch/data"
      printf '[window]\nvsync = false\nrender_scale = %s\n' "$value" >"$scratch/data/settings.toml"
      if ! taskset -c "$cores" xvfb-run -a -s "-screen 0 ${size}x24" "$bin" --view "$size" --data-dir "$scratch/data" \
          --config-dir "$scratch/data" --log "$scratch/log.txt" --stats "$scratch/stats.txt" --zone "$zone" \
          --phase "$phase" --pilot auto --invincible --seconds "$seconds" 2>"$scratch/err.txt"; then
        echo "(zone $zone phase $phase: the run failed)"
        grep -v '^ALSA lib' "$scratch/err.txt" >&2 || true
        continue
      fi
      awk '/^mean fps/ {print $3}' "$scratch/stats.txt" >>"$scratch/fps"
      sed -n 's/^slowest second fps [0-9]* (\([0-9]*\) after the first second)/\1/p' "$scratch/stats.txt" >>"$scratch/slow"
      awk '/^work per frame/ {print $6}' "$scratch/stats.txt" | tr -d ',' >>"$scratch/work"
    done
    [ -s "$scratch/fps" ] || continue
    printf '%-16s %9s %13s %12s %s\n' "zone $zone phase $phase" "$(median <"$scratch/fps")" \
      "$(median <"$scratch/slow")" "$(median <"$scratch/work")" \
      "$(sed -n 's/^render scale //p' "$scratch/stats.txt")"
  done
done
