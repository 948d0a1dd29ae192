#!/bin/sh
# Two builds' window frame rates side by side, at the busiest moments of each zone: runs of the
# first and the second program alternate (first, second, first, second, ...), so a machine whose
# load drifts during the series blurs both alike, and each gets the median of its runs.
#
#   bench/render_ab.sh BEFORE_BINARY AFTER_BINARY [WIDTHxHEIGHT] [RENDER_SCALE] [RUNS] [GAME_SECONDS]
#
# Defaults: 1920x1080, 1.0, 3 runs, 10 game seconds. As bench/render_fps.sh: vsync off, the autopilot
# flying, invincible, under xvfb-run on two cores (CORES, default "0,1": a shared machine's other
# benches may sit there too, so pick two quiet ones when comparing). RUNS ZONE:PHASE pairs come from
# RUNS_AT (default "1:3 1:4 2:4 3:4 4:4 5:4 6:4 7:4"). Work and cpu are ms a frame (cpu: all the
# game's threads, the GL rasteriser's included). Builds nothing. Needs xvfb-run and taskset.
set -eu
before=${1:?usage: render_ab.sh BEFORE_BINARY AFTER_BINARY [WIDTHxHEIGHT] [RENDER_SCALE] [RUNS] [GAME_SECONDS]}
after=${2:?usage: render_ab.sh BEFORE_BINARY AFTER_BINARY [WIDTHxHEIGHT] [RENDER_SCALE] [RUNS] [GAME_SECONDS]}
size=${3:-1920x1080}
scale=${4:-1.0}
runs=${5:-3}
seconds=${6:-10}
cores=${CORES:-0,1}
runs_at=${RUNS_AT:-1:3 1:4 2:4 3:4 4:4 5:4 6:4 7:4}
for b in "$before" "$after"; do [ -x "$b" ] || { echo "render_ab.sh: $b is not a program" >&2; exit 2; }; done
case $scale in auto) value='"auto"' ;; *) value=$scale ;; esac
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export SDL_RENDER_VSYNC=0
echo "cores: $(nproc --all) on the machine, these runs on cores $cores; load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "window $size, render scale $scale, $runs runs of $seconds game seconds each, alternated, medians"
echo "before: $before"
echo "after:  $after"
printf '%-16s %21s %21s %21s %21s\n' "" "mean fps" "slowest second" "work ms" "cpu ms"
printf '%-16s %10s %10s %10s %10s %10s %10s %10s %10s\n' "run" before after before after before after before after

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

one_run() {  # program zone phase tag
  rm -rf "$scratch/data"
  mkdir -p "$scratch/data"
  printf '[window]\nvsync = false\nrender_scale = %s\n' "$value" >"$scratch/data/settings.toml"
  if ! taskset -c "$cores" xvfb-run -a -s "-screen 0 ${size}x24" "$1" --view "$size" --data-dir "$scratch/data" \
      --config-dir "$scratch/data" --log "$scratch/log.txt" --stats "$scratch/stats.txt" --zone "$2" \
      --phase "$3" --pilot auto --invincible --seconds "$seconds" 2>"$scratch/err.txt"; then
    echo "(zone $2 phase $3, $1: the run failed)" >&2
    return
  fi
  awk '/^mean fps/ {print $3}' "$scratch/stats.txt" >>"$scratch/fps.$4"
  sed -n 's/^slowest second fps [0-9]* (\([0-9]*\) after the first second)/\1/p' "$scratch/stats.txt" >>"$scratch/slow.$4"
  awk '/^work per frame/ {print $6}' "$scratch/stats.txt" | tr -d ',' >>"$scratch/work.$4"
  awk '/^cpu per frame/ {print $6}' "$scratch/stats.txt" | tr -d ',' >>"$scratch/cpu.$4"
}

for at in $runs_at; do
  zone=${at%:*}
  phase=${at#*:}
  rm -f "$scratch"/fps.* "$scratch"/slow.* "$scratch"/work.* "$scratch"/cpu.*
  for run in $(seq "$runs"); do
    one_run "$before" "$zone" "$phase" a
    one_run "$after" "$zone" "$phase" b
  done
  [ -s "$scratch/fps.a" ] && [ -s "$scratch/fps.b" ] || continue
  printf '%-16s' "zone $zone phase $phase"
  for m in fps slow work cpu; do printf ' %10s %10s' "$(median <"$scratch/$m.a")" "$(median <"$scratch/$m.b")"; done
  echo
done
echo "load at the end $(cut -d' ' -f1-3 /proc/loadavg)"
