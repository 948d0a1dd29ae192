#!/bin/sh
# Frame rates of the real window on two cores under a virtual X server in zone 3's busiest moments,
# flown by the autopilot, with the frame report (--stats) of each run: phase 2 to its 64th second
# (the fire columns rising through the waves, the first flames scrolling in), phase 3 to its 140th
# (the fire dragons over the suns and the last swarm of stalkers), and the fire bird's fight. The
# last run turns vsync off (SDL_RENDER_VSYNC=0), so "present per frame" is what drawing costs.
#
#   bench/zone3_window_fps.sh build/release/zonefall
#
# Builds nothing. Needs xvfb-run and taskset. The runs last 64, 140 and 30 game seconds.
set -eu
unset SDL_RENDER_VSYNC
bin=${1:?usage: zone3_window_fps.sh ZONEFALL_BINARY}
[ -x "$bin" ] || { echo "zone3_window_fps.sh: $bin is not a program" >&2; exit 2; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
echo "cores: $(nproc --all) on the machine, these runs on cores 0 and 1"
run() {
  title=$1
  shift
  echo "== $title${SDL_RENDER_VSYNC:+, vsync off}"
  rm -rf "$scratch/data"
  if ! taskset -c 0,1 xvfb-run -a -s "-screen 0 1280x720x24" "$bin" --data-dir "$scratch/data" \
      --config-dir "$scratch/data" --log "$scratch/log.txt" --stats "$scratch/stats.txt" "$@" \
      2>"$scratch/err.txt"; then
    echo "(the run failed)"
    grep -v '^ALSA lib' "$scratch/err.txt" >&2 || true
  fi
  cat "$scratch/stats.txt"
}

run "zone 3, phase 2, autopilot" --zone 3 --phase 2 --pilot auto --invincible --seconds 64
run "zone 3, phase 3, autopilot" --zone 3 --phase 3 --pilot auto --invincible --seconds 140
run "zone 3, the fire bird, autopilot" --zone 3 --phase 4 --pilot auto --invincible --seconds 30
export SDL_RENDER_VSYNC=0
run "zone 3, phase 3, autopilot" --zone 3 --phase 3 --pilot auto --invincible --seconds 140
