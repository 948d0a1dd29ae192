// Heap allocations in the steady frames of zone 1 with the autopilot flying (seed 1, the ship
// invincible so it flies the whole stretch), as a headless run plays them. At 60 frames a second
// the allocator is the first thing to show up as a hitch, and the autopilot runs every frame.
//
// Counters:
//   frame_allocs_per_frame       whole frames over 20 s from the given game second, on average:
//                                spawning a wave or a shot builds objects, which may allocate
//   quiet_frames_pct             the share of those frames that allocated nothing at all
//   autopilot_allocs_per_update  the autopilot's own update over the 5 s after (goal: 0)
//
// Run it: build/release/bench/steady_alloc_bench (Arg: the game second the stretch starts at).

#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/headless_zone.h"
#include "game/player/autopilot.h"
#include "tests/helpers/alloc_counter.h"

namespace {

constexpr double kStep = 1.0 / 60.0;

void SteadyFramesOfZone1(benchmark::State& state) {
  const double from = static_cast<double>(state.range(0));
  const std::filesystem::path data = bench_support::fresh_data_folder("zonefall_steady_alloc_bench");
  const app::Options o = bench_support::autopilot_options(data, 1, true);
  app::Session session(o);
  if (!bench_support::start_headless(session, o, state)) return;
  engine::Engine& e = session.engine();
  while (e.time().time() + 1e-6 < from) e.frame(kStep);
  game::Autopilot* pilot = e.find_object_of_type<game::Autopilot>();
  if (!pilot || !pilot->enabled()) {
    state.SkipWithError("no autopilot flying");
    return;
  }

  long frames = 0, frame_allocs = 0, quiet = 0, updates = 0, update_allocs = 0;
  for (auto _ : state) {
    for (int i = 0; i < 20 * 60; ++i) {
      alloc_counter::allocations = 0;
      alloc_counter::counting = true;
      e.frame(kStep);
      alloc_counter::counting = false;
      frame_allocs += alloc_counter::allocations;
      quiet += alloc_counter::allocations == 0 ? 1 : 0;
      ++frames;
    }
    // Then the autopilot alone: once more after each frame, on the scene as the frame left it. Its
    // second look in a frame sees nothing move, so from here it flies a little differently; only
    // the count matters.
    for (int i = 0; i < 5 * 60; ++i) {
      e.frame(kStep);
      alloc_counter::allocations = 0;
      alloc_counter::counting = true;
      pilot->update();
      alloc_counter::counting = false;
      update_allocs += alloc_counter::allocations;
      ++updates;
    }
  }
  state.counters["autopilot_allocs_per_update"] = static_cast<double>(update_allocs) / static_cast<double>(updates);
  state.counters["frame_allocs_per_frame"] = static_cast<double>(frame_allocs) / static_cast<double>(frames);
  state.counters["quiet_frames_pct"] = 100.0 * static_cast<double>(quiet) / static_cast<double>(frames);
  bench_support::remove_data_folder(data);
}
BENCHMARK(SteadyFramesOfZone1)->Arg(30)->Arg(120)->Arg(250)->ArgName("from_s")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
