#include "game/bosses/boss_blast.h"

#include "engine/core/engine.h"
#include "engine/render/camera.h"

namespace game {

void BossBlast::describe(engine::Describe<BossBlast>& d) {
  d.field("Explosion", &BossBlast::Explosion)
      .field("count", &BossBlast::count)
      .field("interval", &BossBlast::interval)
      .field("radius", &BossBlast::radius)
      .field("lifetime", &BossBlast::lifetime)
      .field("shake", &BossBlast::shake)
      .field("shake_time", &BossBlast::shake_time)
      .field("flash_time", &BossBlast::flash_time);
  d.method("Blast", &BossBlast::Blast).method("End_Flash", &BossBlast::End_Flash);
}

void BossBlast::start() {
  if (engine::Camera* camera = engine::Camera::current(engine())) camera->shake(shake, shake_time);
  Blast();
  if (fired_ < count) schedule_repeating("Blast", interval, interval);
  schedule("End_Flash", flash_time);
}

void BossBlast::End_Flash() { object().renderer_enabled = false; }

void BossBlast::Blast() {
  if (fired_ >= count || !Explosion) {
    cancel("Blast");
    return;
  }
  ++fired_;
  engine::Engine& e = engine();
  // The first at the centre, the rest scattered over the hull.
  engine::vec3 at = object().position();
  if (fired_ > 1) at += engine::vec3(e.visual_random().inside_unit_circle() * radius, 0.0f);
  engine::GameObject& fx = e.instantiate(*Explosion.get(), at);
  e.destroy(fx, lifetime);
  if (fired_ >= count) cancel("Blast");
}

}  // namespace game
