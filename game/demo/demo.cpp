#include "game/demo/demo.h"

#include <string>

namespace game {

void DemoDrift::start() { engine().destroy(object(), lifetime); }

void DemoDrift::update() {
  const float dt = time().delta();
  object().translate(velocity * dt, engine::Space::world);
  object().rotate(spin * dt, engine::Space::self);
}

void DemoDrift::on_trigger_begin(const engine::Contact&) { ++hits; }

void DemoSpawner::start() { schedule_repeating("Spawn", 0.0, interval); }

void DemoSpawner::Spawn() {
  if (!Rock) return;
  const float y = random().range_float(min_y, max_y);
  engine::GameObject& rock = engine().instantiate(*Rock.get(), {x, y, 0.0f}, random().rotation());
  const float scale = random().range_float(0.6f, 1.6f);
  rock.set_local_scale(engine::vec3(scale));
  if (auto* drift = rock.get_component<DemoDrift>()) drift->velocity.x = -random().range_float(3.0f, 8.0f);
  ++spawned;
}

}  // namespace game
