// Stage-script benchmarks.
//
//   ScrollingPieces/N     one frame of N background pieces scrolling (half of them spinning a part),
//                         with ten more waiting to fall and so looking for the ship every frame
//   Zone1ToBoss           zone 1 as shipped, headless, from its start to its boss (322 s of game
//                         time at 60 frames a second), without drawing

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/session.h"
#include "engine/core/engine.h"
#include "engine/platform/engine_behaviours.h"
#include "game/levels/back_g_move.h"
#include "game/menu/menu_start.h"
#include "game/register.h"

namespace {

constexpr const char* kTemplates = R"(
[Piece]
tag = "Scene"
colliders = [{ box = [2, 2] }]
[Piece.parts.wheel]
[Piece.BackGMove]
RoObj = "wheel"
[Ship]
tag = "Player"
)";

void ScrollingPieces(benchmark::State& state) {
  engine::Engine e;
  engine::register_engine_behaviours(e.registry());
  game::register_behaviours(e.registry());
  e.templates().load_templates_text(kTemplates, "bench.toml", e.registry());
  e.templates().resolve();
  e.instantiate("Ship", {0, 0, 0});
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n + 10; ++i) {
    auto* p = e.instantiate("Piece", {static_cast<float>(i % 40) * 3.0f, static_cast<float>(i / 40) * 3.0f - 8, 0})
                  .get_component<game::BackGMove>();
    p->Speed = 0;  // they stay where they are, so the run measures a steady frame
    p->is_rotation = i % 2 == 0;
    if (i >= n) {
      p->is_falldown = true;
      p->game_object().set_position({1000.0f + static_cast<float>(i), 0, 0});  // too far to ever fall
    }
  }
  e.frame(1.0 / 60.0);
  for (auto _ : state) e.frame(1.0 / 60.0);
  state.SetItemsProcessed(state.iterations() * (n + 10));
}
BENCHMARK(ScrollingPieces)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void Zone1ToBoss(benchmark::State& state) {
  for (auto _ : state) {
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "zonefall_levels_bench";
    app::Options o;
    o.headless = true;
    o.scene = "snake1";
    o.data_dir = data.string();
    o.config_dir = data.string();
    o.log = "/dev/null";
    o.zone = 1;
    o.invincible = true;
    game::MenuStart::which_zone = 1;
    app::Session session(o);
    std::ostringstream err;
    if (session.boot(err) >= 0) {
      state.SkipWithError(err.str().c_str());
      return;
    }
    engine::Engine& e = session.engine();
    while (e.time().time() + 1e-6 < 322.0) e.frame(1.0 / 60.0);
    benchmark::DoNotOptimize(e.object_count());
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
  }
}
BENCHMARK(Zone1ToBoss)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
