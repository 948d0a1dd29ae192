/*
 * Works out visibility from the time elapsed since `since_` instead of counting frames: each
 * period begins with a hidden half and ends with a shown one. Only the renderer is switched,
 * through a handle looked up at every change.
 */
#include "game/player/blink.h"

#include <cmath>

#include "engine/core/engine.h"

namespace game {

void Blink::describe(engine::Describe<Blink>& d) {
  d.field("target", &Blink::target).field("period", &Blink::period, engine::NumberRange::at_least(0));
}

void Blink::start() {
  if (target.object) target_ = target.object->handle();
  since_ = time().time();
}

void Blink::update() {
  if (period <= 0.0f) return;
  // With a period of 0.16, 0.20 s elapsed gives phase 0.04, below 0.08: hidden.
  const double phase = std::fmod(time().time() - since_, static_cast<double>(period));
  set_shown(phase >= static_cast<double>(period) * 0.5);
}

void Blink::on_disable() {
  // Whatever it was in the middle of, the part is left showing.
  set_shown(true);
  since_ = time().time();
}

void Blink::set_shown(bool shown) {
  if (engine::GameObject* o = engine().get(target_)) o->renderer_enabled = shown;
}

}  // namespace game
