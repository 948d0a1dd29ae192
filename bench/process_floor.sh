#!/bin/bash
# What a process of the game pays before its main() on one core: an empty program linked with the
# same shared libraries (SDL2 alone, then everything the game links), beside the game's own
# `--version`, which returns as soon as its options are read. The difference between the empty
# program with no libraries and the one with all of them is the dynamic loader and the kernel
# mapping some seventy libraries (SDL2 brings its sound servers', X11's and Wayland's with it), a
# floor under any headless run, however little the game itself does.
#
#   bench/process_floor.sh build/release/zonefall [CORE] [RUNS]
#
# Needs c++, perf and taskset. CORE defaults to 0, RUNS to 9; the figures are medians of the
# processor time (perf's task-clock), which a busy machine blurs less than wall time.
set -eu
bin=${1:?usage: process_floor.sh ZONEFALL_BINARY [CORE] [RUNS]}
core=${2:-0}
runs=${3:-9}
[ -x "$bin" ] || { echo "process_floor.sh: $bin is not a program" >&2; exit 2; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
echo "cores: $(nproc --all) on the machine, these runs on core $core; load average: $(cut -d' ' -f1-3 /proc/loadavg)"

echo 'int main() { return 0; }' >"$scratch/empty.cpp"
c++ -O2 "$scratch/empty.cpp" -o "$scratch/none"
c++ -O2 "$scratch/empty.cpp" -o "$scratch/sdl" -Wl,--no-as-needed -lSDL2
c++ -O2 "$scratch/empty.cpp" -o "$scratch/all" -Wl,--no-as-needed -lSDL2 -lSDL2_ttf -lSDL2_image -lfontconfig \
  -ltomlplusplus -lbox2d -lstdc++

# median_ms PROGRAM ARGS...: the median processor time of RUNS runs, in ms.
median_ms() {
  for _ in $(seq "$runs"); do
    perf stat -x, -e task-clock -o "$scratch/perf.txt" taskset -c "$core" "$@" >/dev/null 2>&1
    grep task-clock "$scratch/perf.txt" | cut -d, -f1
  done | sort -n | awk '{ v[NR] = $1 } END { printf "%.1f", v[int((NR + 1) / 2)] }'
}

libs() { ldd "$1" | wc -l; }
echo "an empty program, $(libs "$scratch/none") libraries: $(median_ms "$scratch/none") ms"
echo "an empty program linked with SDL2, $(libs "$scratch/sdl") libraries: $(median_ms "$scratch/sdl") ms"
echo "an empty program linked with the game's libraries, $(libs "$scratch/all") libraries: $(median_ms "$scratch/all") ms"
echo "the game's --version, $(libs "$bin") libraries: $(median_ms "$bin" --version) ms"
