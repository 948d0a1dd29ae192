// The weapons under load: 1,000 player shots in flight, each with its mover and damage part, against
// 100 enemies with hit points and death handlers. Shots hit, enemies die, explode and are replaced,
// and fresh shots replace the spent ones every frame, so the counts hold steady. One frame should
// stay under 2 ms on one core.
//
// Counters: kills/frame, shots and enemies (in the field at the end), spawns/frame (shots, sparks,
// wrecks and enemies made per frame).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/engine_behaviours.h"
#include "engine/platform/key_store.h"
#include "game/play/game_manager.h"
#include "game/register.h"
#include "game/weapons/damage_base.h"

namespace {

constexpr double kStep = 1.0 / 60.0;
constexpr int kShots = 1000;
constexpr int kEnemies = 100;

constexpr const char* kTemplates = R"(
[Spark]
[Wreck]
body = { drag = 2 }

[Shot]
tag = "Bullet"
colliders = [{ circle = 0.25, trigger = true }]
body = { kinematic = true }
[Shot.MoverBullet1]
Lifetime = 2.0
Speed = 30
SpeedMax = 40
SpeedMult = 20
[Shot.Damage]
Damage = 10
Effect = "Spark"
LifeTimeEffect = 0.2

[Target]
tag = "Enemy"
colliders = [{ circle = 0.8 }]
body = { kinematic = true }
[Target.DamageManager]
HP = 30
Effect = "Wreck"
[Target.EnemyDead]
ScoreAdd = 100
)";

// Keeps the field full: tops the shots up to kShots and the enemies up to kEnemies each frame.
class Keeper : public engine::Behaviour {
 public:
  const engine::Template* shot = nullptr;
  const engine::Template* target = nullptr;
  engine::Tag bullet = engine::Tag::of("Bullet");
  engine::Tag enemy = engine::Tag::of("Enemy");
  std::vector<engine::GameObject*> found;
  engine::GameObject* ship = nullptr;

  void update() override {
    engine::Engine& e = engine();
    engine::Random& r = random();
    e.find_all_with_tag(bullet, found);
    for (size_t n = found.size(); n < static_cast<size_t>(kShots); ++n) {
      engine::GameObject& s = e.instantiate(*shot, {r.range_float(-22.0f, -14.0f), r.range_float(-9.0f, 9.0f), 0.0f});
      s.get_component<game::DamageBase>()->Owner = ship->handle();
    }
    e.find_all_with_tag(enemy, found);
    for (size_t n = found.size(); n < static_cast<size_t>(kEnemies); ++n) {
      const int slot = r.range_int(0, kEnemies);
      e.instantiate(*target, {static_cast<float>(slot % 10) * 3.0f, static_cast<float>(slot / 10) * 1.8f - 8.0f, 0.0f});
    }
  }
};

void WeaponsFrame(benchmark::State& state) {
  engine::KeyStore store;  // in memory: the score keeper reads the carried score from it
  engine::Engine e;
  e.set_store(&store);
  engine::register_engine_behaviours(e.registry());
  game::register_behaviours(e.registry());
  e.templates().load_templates_text(kTemplates, "weapons_bench.toml", e.registry());
  e.templates().resolve();
  e.create_object("score").add_component<game::GameManager>();
  engine::GameObject& ship = e.create_object("ship");
  ship.set_tag("Player");
  ship.set_position({-30, 0, 0});
  auto& keeper = e.create_object("keeper").add_component<Keeper>();
  keeper.shot = &e.templates().get("Shot");
  keeper.target = &e.templates().get("Target");
  keeper.ship = &ship;

  // Warm up until the field is full and the first waves have died and come back.
  for (int i = 0; i < 300; ++i) e.frame(kStep);
  const int score_before = game::GameManager::Score;
  uint64_t frames = 0;
  uint64_t spawns = 0;
  e.on_spawn = [&](const engine::GameObject&, const engine::Template&) { ++spawns; };
  for (auto _ : state) {
    e.frame(kStep);
    ++frames;
  }
  e.on_spawn = nullptr;
  const double kills = static_cast<double>(game::GameManager::Score - score_before) / 100.0;
  state.counters["kills/frame"] = kills / static_cast<double>(frames);
  state.counters["spawns/frame"] = static_cast<double>(spawns) / static_cast<double>(frames);
  state.counters["shots"] = static_cast<double>(e.find_all_with_tag(keeper.bullet).size());
  state.counters["enemies"] = static_cast<double>(e.find_all_with_tag(keeper.enemy).size());
  if (kills <= 0) state.SkipWithError("no enemy died");
}
BENCHMARK(WeaponsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
