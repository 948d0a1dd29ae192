/*
 * start() sets off the first blast itself and hands the rest to a repeating schedule of Blast,
 * which cancels itself once fired_ reaches count. The flash model is hidden on a timer of its own.
 */
#include "game/bosses/boss_blast.h"

#include "engine/core/engine.h"
#include "engine/render/camera.h"

namespace game {

void BossBlast::describe(engine::Describe<BossBlast>& d) {
  d.field("Explosion", &BossBlast::Explosion)
      .field("count", &BossBlast::count, engine::NumberRange::between(0, 1000))
      .field("interval", &BossBlast::interval, engine::NumberRange::at_least(0))
      .field("radius", &BossBlast::radius)
      .field("lifetime", &BossBlast::lifetime, engine::NumberRange::at_least(0))
      .field("shake", &BossBlast::shake)
      .field("shake_time", &BossBlast::shake_time, engine::NumberRange::at_least(0))
      .field("flash_time", &BossBlast::flash_time, engine::NumberRange::at_least(0));
  d.method("Blast", &BossBlast::Blast).method("End_Flash", &BossBlast::End_Flash);
}

void BossBlast::start() {
  if (engine::Camera* camera = engine::Camera::current(engine())) camera->shake(shake, shake_time);
  Blast();
  // With 6 blasts 0.22 s apart, five repeats follow and the last goes off at 1.1 s; a count of 1
  // needs no schedule.
  if (fired_ < count) schedule_repeating("Blast", interval, interval);
  schedule("End_Flash", flash_time);
}

// Only the model is hidden: the object has to stay, since the remaining blasts are scheduled on
// it.
void BossBlast::End_Flash() { object().renderer_enabled = false; }

void BossBlast::Blast() {
  // Without a template fired_ never rises, so this cancel is what ends the repeats.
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
