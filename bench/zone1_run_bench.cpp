// The whole of zone 1 as a headless run plays it: the session the program builds (content, the
// player's files, the presentation with its GUI pass every frame), the autopilot flying, seed 1,
// 1/60 s steps, to 400 game seconds: all four phases and well into the boss fight.
//
// Counters:
//   game_s_per_wall_s   game seconds run per wall second (goal: at least 100 on one core)
//   peak_rss_MB         the process's peak resident memory, VmHWM (goal: under 100 MB)
//   slowest_frame_ms    the slowest engine.frame() after the first (goal: under 2 ms)
//   first_frame_ms      the first frame, which starts the whole scene
//   p99_frame_ms        the 99th percentile of engine.frame()
//   game_s_reached      where the run stopped (400 unless the ship was lost and a dialog waited)
//   boss_death_frame_ms the frame in which the boss died and the run was saved (invincible runs,
//                       where the autopilot kills it at about 377 s), and boss_death_at_s its time;
//                       the save goes to the background writer, so the frame waits for no disk
//
// The data folder is under the system's temporary folder, on whatever disk that is: the fsyncs are
// real. `saves_on_frame` (Arg 2) writes saves on the frame as the game once did, for comparison.
//
// Run it on one core: taskset -c 0 build/release/bench/zone1_run_bench
// Another zone: ZONEFALL_BENCH_ZONE=N (1 to 7), and ZONEFALL_BENCH_SECONDS=S for its length.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/headless_zone.h"

namespace {

double peak_resident_mb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;  // kB
  }
  return 0;
}

void Zone1AutopilotRun(benchmark::State& state) {
  constexpr double kStep = 1.0 / 60.0;
  const char* zone_env = std::getenv("ZONEFALL_BENCH_ZONE");
  const char* seconds_env = std::getenv("ZONEFALL_BENCH_SECONDS");
  const int zone = zone_env ? std::clamp(std::atoi(zone_env), 1, 7) : 1;
  const double end_time = seconds_env ? std::clamp(std::atof(seconds_env), 1.0, 3600.0) : 400.0;
  const bool invincible = state.range(0) != 0;
  const bool saves_on_frame = state.range(0) == 2;
  for (auto _ : state) {
    state.PauseTiming();
    const std::filesystem::path data =
        bench_support::fresh_data_folder("zonefall_zone" + std::to_string(zone) + "_run_bench");
    const app::Options o = bench_support::autopilot_options(data, zone, invincible);
    app::Session session(o);
    engine::Engine& e = session.engine();
    if (!bench_support::start_headless(session, o, state)) return;
    if (saves_on_frame) e.store().set_writer(nullptr);
    double death_ms = 0, death_at = 0;
    std::vector<double> frame_ms, frame_at;
    frame_ms.reserve(static_cast<size_t>(end_time / kStep) + 600);
    frame_at.reserve(frame_ms.capacity());
    int still = 0;
    state.ResumeTiming();

    using clock = std::chrono::steady_clock;
    const auto run_start = clock::now();
    // A lost ship stops the clock under the continue offer: a few seconds of that is the end.
    while (e.time().time() + 1e-6 < end_time && still < 300) {
      const double before = e.time().time();
      const auto t0 = clock::now();
      e.frame(kStep);
      frame_ms.push_back(std::chrono::duration<double, std::milli>(clock::now() - t0).count());
      frame_at.push_back(e.time().time());
      // The boss's death opens zone 2 in the store, in the frame that saves the run.
      if (death_at == 0 && e.store().get_int("play_zone", 1) == 2) {
        death_ms = frame_ms.back();
        death_at = e.time().time();
      }
      still = e.time().time() == before && e.time().frame_count() > 1 ? still + 1 : 0;
    }
    const double wall = std::chrono::duration<double>(clock::now() - run_start).count();

    state.PauseTiming();
    std::vector<double> sorted(frame_ms.begin() + 1, frame_ms.end());
    std::sort(sorted.begin(), sorted.end());
    state.counters["game_s_per_wall_s"] = e.time().time() / wall;
    state.counters["first_frame_ms"] = frame_ms.front();
    state.counters["slowest_frame_ms"] = sorted.back();
    state.counters["p99_frame_ms"] = sorted[static_cast<size_t>(0.99 * static_cast<double>(sorted.size() - 1))];
    state.counters["game_s_reached"] = e.time().time();
    state.counters["frames"] = static_cast<double>(frame_ms.size());
    // The slowest frames, with their game time, say which moment of the zone to look at.
    const auto worst = std::max_element(frame_ms.begin() + 1, frame_ms.end()) - frame_ms.begin();
    state.counters["slowest_frame_at_s"] = frame_at[static_cast<size_t>(worst)];
    if (std::getenv("ZONEFALL_BENCH_SLOW_FRAMES")) {
      std::vector<size_t> order(frame_ms.size() - 1);
      for (size_t i = 0; i < order.size(); ++i) order[i] = i + 1;
      std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return frame_ms[a] > frame_ms[b]; });
      for (size_t i = 0; i < std::min<size_t>(8, order.size()); ++i)
        std::fprintf(stderr, "slow frame %.2f ms at %.3f s\n", frame_ms[order[i]], frame_at[order[i]]);
    }
    state.counters["peak_rss_MB"] = peak_resident_mb();
    if (death_at > 0) {
      state.counters["boss_death_frame_ms"] = death_ms;
      state.counters["boss_death_at_s"] = death_at;
    }
    bench_support::remove_data_folder(data);
    state.ResumeTiming();
  }
}
// 0: the autopilot as it flies, 1: the ship ignoring hits, so the run surely reaches the boss and
// kills it, 2: the same with the saves written on the frame.
BENCHMARK(Zone1AutopilotRun)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("invincible")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
