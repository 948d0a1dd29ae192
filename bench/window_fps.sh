#!/bin/sh
# Frame rates of the real window on two cores under a virtual X server, with the frame report
# (--stats) of each run: the menu (for the time to its first frame), then zone 1 at its busiest
# moments flown by the autopilot (phases 2 and 3, and the boss fight).
#
#   bench/window_fps.sh build/release/zonefall [GAME_SECONDS]
#
# Builds nothing. Needs xvfb-run and taskset. GAME_SECONDS (default 20) is how long each zone run
# lasts; the menu runs 3 s. The driver under xvfb throttles presenting to about 60 a second, so the
# last two runs turn vsync off (SDL_RENDER_VSYNC=0): the game then keeps its own 60 a second pace,
# and "present per frame" is what drawing really costs.
set -eu
unset SDL_RENDER_VSYNC
bin=${1:?usage: window_fps.sh ZONEFALL_BINARY [GAME_SECONDS]}
seconds=${2:-20}
[ -x "$bin" ] || { echo "window_fps.sh: $bin is not a program" >&2; exit 2; }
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

run "menu" --seconds 3
run "zone 1, phase 2, autopilot" --zone 1 --phase 2 --pilot auto --invincible --seconds "$seconds"
run "zone 1, phase 3, autopilot" --zone 1 --phase 3 --pilot auto --invincible --seconds "$seconds"
run "zone 1, the boss, autopilot" --zone 1 --phase 4 --pilot auto --invincible --seconds "$seconds"
export SDL_RENDER_VSYNC=0
run "menu" --seconds 3
run "zone 1, the boss, autopilot" --zone 1 --phase 4 --pilot auto --invincible --seconds "$seconds"
