#include "engine/render/looks.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"

namespace engine {

void Pulse::describe(Describe<Pulse>& d) {
  d.field("amount", &Pulse::amount);
  d.field("period", &Pulse::period);
}

void Pulse::start() {
  if (!has_base_) base_scale_ = game_object().local_scale();
  has_base_ = true;
  since_ = 0.0;
}

void Pulse::update() {
  since_ += static_cast<double>(time().delta());
  const double phase = period > 0.0f ? since_ / static_cast<double>(period) : 0.0;
  const float k = 1.0f + amount * static_cast<float>(std::sin(2.0 * std::numbers::pi * phase));
  game_object().set_local_scale(base_scale_ * k);
}

// Hidden and shown again, the breath starts from its own size, never from a swollen one.
void Pulse::on_disable() {
  if (has_base_) game_object().set_local_scale(base_scale_);
  since_ = 0.0;
}

void SpawnOnHide::describe(Describe<SpawnOnHide>& d) {
  d.field("effect", &SpawnOnHide::effect);
  d.field("lifetime", &SpawnOnHide::lifetime);
}

void SpawnOnHide::on_disable() {
  // Only a switch of this object itself: a parent going (the ship lost), a removal or a disabled
  // behaviour leaves the object's own flag on.
  const GameObject& o = game_object();
  if (o.active_self() || o.destroy_pending() || !enabled() || !effect) return;
  if (o.parent() && !o.parent()->active_in_hierarchy()) return;
  GameObject& fx = engine().instantiate(*effect.get(), o.position(), o.rotation());
  if (lifetime > 0.0f) engine().destroy(fx, lifetime);
}

void Kindle::describe(Describe<Kindle>& d) {
  d.field("delay", &Kindle::delay);
  d.field("start_scale", &Kindle::start_scale);
}

void Kindle::start() {
  base_scale_ = game_object().local_scale();
  since_ = 0.0;
  set_colliders(game_object(), false);
  game_object().set_local_scale(base_scale_ * start_scale);
}

void Kindle::update() {
  since_ += static_cast<double>(time().delta());
  const float t = delay > 0.0f ? std::min(1.0f, static_cast<float>(since_ / static_cast<double>(delay))) : 1.0f;
  // Quick at first, easing into its own size.
  const float grown = 1.0f - (1.0f - t) * (1.0f - t);
  game_object().set_local_scale(base_scale_ * (start_scale + (1.0f - start_scale) * grown));
  if (t < 1.0f) return;
  set_colliders(game_object(), true);
  set_enabled(false);
}

void Kindle::set_colliders(GameObject& o, bool on) {
  for (const auto& c : o.colliders()) c->set_enabled(on);
  for (GameObject* child : o.children()) set_colliders(*child, on);
}

}  // namespace engine
