// The enemies under load: a screenful of every kind of mover, gun and odd enemy at once, each
// with hit points, a death handler and (for those that shoot) a weapon selector with a launcher, all
// looking the ship up and firing at it. Enemies that leave the field are put back on the right, so
// the count holds steady; enemy bullets fly and expire.
//
//   EnemiesFrame/N   one frame with N enemies (and their bullets) against a ship that weaves
//
// Counters: enemies and bullets in the field at the end, spawns/frame (bullets, releases).

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/engine_behaviours.h"
#include "engine/platform/key_store.h"
#include "game/register.h"

namespace {

constexpr double kStep = 1.0 / 60.0;

// Every kind shares one body: hit points, a death handler and a selector over one launcher (three
// entries, for the kinds that pick one). Lifetimes are the behaviours' own, so enemies also leave
// and are replaced, as in a zone.
constexpr const char* kPellet = R"(
[Pellet]
tag = "EnemyBullet"
colliders = [{ circle = 0.2, trigger = true }]
body = { kinematic = true }
[Pellet.MoverEnemyBullet1]
bLifetime = 2
bulletspeed = 9
)";

constexpr const char* kBody = R"(
tag = "Enemy"
colliders = [{ circle = 0.8, trigger = true }]
body = { kinematic = true }
[@.DamageManager]
HP = 50
HitFlash = 0
[@.EnemyDead]
ScoreAdd = 100
[@.WeaponControllerEnemy]
WeaponLists = ["gun", "gun", "gun"]
[@.parts.craft]
[@.parts.gun.WeaponLauncherEnemy]
NormalGun = "Pellet"
InfinityAmmo = true
FireRate = 0.8
)";

struct Kind {
  const char* name;
  const char* behaviour;  // its section, after the template's name
};
const Kind kKinds[] = {
    {"E1", "EnemyMove1]\ncraft = \"craft\"\nstart_shoot = true"},
    {"E2", "EnemyMove2]"},
    {"E3", "EnemyMove3]\nstart_shoot = true"},
    {"E4", "EnemyMove4]\ncraft = \"craft\""},
    {"E6", "EnemyMove6]\ncraft = \"craft\"\ne_type = 61"},
    {"E7", "EnemyMove7]\ncraft = \"craft\"\ne_type = 2"},
    {"E8", "EnemyMove8]\ncraft = \"craft\"\ne_mode = 3"},
    {"E9", "EnemyMove9]"},
    {"G1", "EnemyGun1]\n[G1.Gun_LookAt]"},
    {"G3", "EnemyGun3]"},
    {"C1", "Cactus_LookAT]\nis_look_at = true"},
    {"M1", "EnemyMoai1]\nis_attack_free = true"},
    {"Bug", "EnemyMoveBug]"},
    {"Lion", "EnemyMoveLion]"},
};

std::string templates_text() {
  std::string out = kPellet;
  for (const Kind& k : kKinds) {
    std::string body = kBody;
    for (size_t at = body.find('@'); at != std::string::npos; at = body.find('@', at)) body.replace(at, 1, k.name);
    out += "\n[" + std::string(k.name) + "]" + body + "[" + k.name + "." + k.behaviour + "\n";
  }
  return out;
}

// Keeps the field full and the ship weaving: tops the enemies up to the count, each kind in turn,
// at a random place on the right half of the field.
class Keeper : public engine::Behaviour {
 public:
  std::vector<const engine::Template*> kinds;
  int count = 0;
  size_t next = 0;
  engine::Tag enemy = engine::Tag::of("Enemy");
  std::vector<engine::GameObject*> found;
  engine::GameObject* ship = nullptr;

  void update() override {
    engine::Engine& e = engine();
    const float t = static_cast<float>(time().time());
    ship->set_position({-10.0f, 6.0f * std::sin(t * 1.3f), 0.0f});
    e.find_all_with_tag(enemy, found);
    for (size_t n = found.size(); n < static_cast<size_t>(count); ++n) {
      engine::Random& r = random();
      e.instantiate(*kinds[next], {r.range_float(0.0f, 24.0f), r.range_float(-8.0f, 10.0f), 0.0f});
      next = (next + 1) % kinds.size();
    }
  }
};

void EnemiesFrame(benchmark::State& state) {
  engine::KeyStore store;
  engine::Engine e;
  e.set_store(&store);
  engine::register_engine_behaviours(e.registry());
  game::register_behaviours(e.registry());
  e.templates().load_templates_text(templates_text(), "enemies_bench.toml", e.registry());
  e.templates().resolve();
  engine::GameObject& ship = e.create_object("ship");
  ship.set_tag("Player");
  auto& keeper = e.create_object("keeper").add_component<Keeper>();
  for (const Kind& k : kKinds) keeper.kinds.push_back(&e.templates().get(k.name));
  keeper.count = static_cast<int>(state.range(0));
  keeper.ship = &ship;

  for (int i = 0; i < 600; ++i) e.frame(kStep);  // warm up: bullets in flight, lifetimes running out
  uint64_t frames = 0;
  uint64_t spawns = 0;
  e.on_spawn = [&](const engine::GameObject&, const engine::Template&) { ++spawns; };
  for (auto _ : state) {
    e.frame(kStep);
    ++frames;
  }
  e.on_spawn = nullptr;
  state.counters["enemies"] = static_cast<double>(e.find_all_with_tag(keeper.enemy).size());
  state.counters["bullets"] = static_cast<double>(e.find_all_with_tag(engine::Tag::of("EnemyBullet")).size());
  state.counters["spawns/frame"] = static_cast<double>(spawns) / static_cast<double>(frames);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(EnemiesFrame)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
