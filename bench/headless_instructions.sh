#!/bin/bash
# Instructions a headless frame costs, counted by valgrind's callgrind: on a shared machine whose
# wall and processor times swing by half from run to run, the count is the same every time, so a
# change's gain is told exactly. Wall time still decides the goals (bench/headless_process.sh).
#
#   bench/headless_instructions.sh build/release/zonefall [OTHER_BUILD]
#
# Needs valgrind. Runs zone 1 for 400 s by the autopilot, then idle and invincible, and one frame;
# a frame's cost is the run's count less the one-frame process's (start-up and exit), over the
# frames the engine ran. With a second build, its figures follow in the same form.
set -eu
command -v valgrind >/dev/null || { echo "headless_instructions.sh: needs valgrind" >&2; exit 2; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The total instructions of one run, and how many frames the engine ran in it.
count() {
  local bin=$1
  shift
  rm -rf "$scratch/data"
  valgrind --tool=callgrind --callgrind-out-file="$scratch/out" "$bin" --headless --data-dir "$scratch/data" \
    --config-dir "$scratch/data" --log /dev/null "$@" >/dev/null 2>"$scratch/err" || { cat "$scratch/err" >&2; exit 1; }
  local total frames
  total=$(sed -n 's/.*refs: *//p' "$scratch/err" | tr -d ,)
  # The calls of Engine::frame from the run loop: a frame held under a dialog counts too.
  frames=$(callgrind_annotate --inclusive=yes --tree=calling "$scratch/out" 2>/dev/null |
    awk '/\* .*Session::run_loop/ { on = 1; next } on && /> .*Engine::frame\(double\)/ { print; exit } on && !/>/ { on = 0 }' |
    sed 's/.*(\([0-9,]*\)x).*/\1/' | tr -d ,)
  echo "$total ${frames:-0}"
}

for bin in "$@"; do
  [ -x "$bin" ] || { echo "headless_instructions.sh: $bin is not a program" >&2; exit 2; }
  set -- $(count "$bin" --zone 1 --seed 1 --frames 1)
  start=$1
  echo "$bin: a one-frame process: $(awk -v s="$start" 'BEGIN { printf "%.0f M instructions", s / 1e6 }')"
  for run in "autopilot:--pilot auto" "idle and invincible:--pilot idle --invincible"; do
    title=${run%%:*}
    set -- $(count "$bin" --zone 1 --seed 1 --seconds 400 ${run#*:})
    echo "  zone 1, $title, 400 s: $(awk -v t="$1" -v s="$start" -v f="$2" \
      'BEGIN { printf "%.0f M instructions, %d frames, %.1f k a frame", t / 1e6, f, (t - s) / f / 1e3 }')"
  done
done
