// How fast --verify plays a replay of zone 1 compared with the plain headless run that recorded
// it: the same session the program builds, the autopilot flying seed 1 for 400 game seconds at
// 1/60 s, once as a plain run (which records, as every run does) and once verifying that
// recording (its inputs fed back, the state hashed and compared every game second).
//
// Counters:
//   game_s_per_wall_s   game seconds per wall second (goal: verify no more than 10 % below plain)
//   frames              frames run
//
// Run it on one core: taskset -c 0 build/release/bench/replay_verify_bench

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/session.h"
#include "engine/core/engine.h"
#include "game/state/run_state.h"

namespace {

namespace fs = std::filesystem;

const fs::path& folder() {
  static const fs::path dir = fs::temp_directory_path() / "zonefall_replay_verify_bench";
  return dir;
}

app::Options options(const std::string& name) {
  app::Options o;
  o.headless = true;
  o.data_dir = o.config_dir = (folder() / name).string();
  o.log = "/dev/null";
  return o;
}

app::Options plain_run() {
  app::Options o = options("plain");
  o.scene = "snake1";
  o.zone = 1;
  o.pilot = "auto";
  o.seed = 1;
  o.seconds = 400.0;
  return o;
}

// Runs the session to its end; the wall seconds of its frames.
double run(app::Options o, benchmark::State& state, double& game_seconds, int64_t& frames) {
  game::run_state.reset();
  app::Session session(std::move(o));
  std::ostringstream err;
  if (session.boot(err) >= 0) {
    state.SkipWithError(err.str().c_str());
    return 0;
  }
  const auto start = std::chrono::steady_clock::now();
  if (session.run_headless(err) != 0) state.SkipWithError(err.str().c_str());
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  game_seconds = session.engine().time().time();
  frames = static_cast<int64_t>(session.engine().time().frame_count());
  if (!session.finish_recording(err)) state.SkipWithError(err.str().c_str());
  return wall;
}

void Zone1Replay(benchmark::State& state) {
  const bool verify = state.range(0) == 1;
  const fs::path recording = folder() / "zone1.replay";
  std::error_code ec;
  fs::remove_all(folder(), ec);
  fs::create_directories(folder(), ec);
  double game = 0;
  int64_t frames = 0;
  if (verify) {
    app::Options o = plain_run();
    o.record = recording.string();
    run(o, state, game, frames);
  }
  double wall = 0, total_game = 0;
  for (auto _ : state) {
    app::Options o = verify ? options("verify") : plain_run();
    if (verify) o.verify = recording.string();
    state.PauseTiming();
    const double w = run(o, state, game, frames);
    state.ResumeTiming();
    wall += w;
    total_game += game;
    state.SetIterationTime(w);
  }
  state.counters["game_s_per_wall_s"] = wall > 0 ? total_game / wall : 0;
  state.counters["frames"] = static_cast<double>(frames);
  fs::remove_all(folder(), ec);
}

// 0: the plain run, 1: --verify of its recording.
BENCHMARK(Zone1Replay)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
