#include "engine/render/scroll_loop.h"

#include <cmath>

#include "engine/core/engine.h"

namespace engine {

void ScrollLoop::describe(Describe<ScrollLoop>& d) {
  d.field("speed", &ScrollLoop::speed);
  d.field("length", &ScrollLoop::length, NumberRange::positive());
  d.field("paused", &ScrollLoop::paused);
}

void ScrollLoop::start() { origin_x_ = game_object().local_position().x; }

void ScrollLoop::update() {
  if (paused || length <= 0.0f) return;
  // Kept within one period, so an hour of flying loses no precision to a growing offset.
  offset_ = std::fmod(offset_ + speed * time().delta(), length);
  if (offset_ < 0.0f) offset_ += length;
  GameObject& o = game_object();
  vec3 p = o.local_position();
  p.x = origin_x_ - offset_;
  o.set_local_position(p);
}

}  // namespace engine
