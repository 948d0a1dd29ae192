#pragma once
// A power-up capsule: it drifts left and expires, unless placed to stay, and is removed by the
// removal zones. Touching the ship moves the power-up bar one slot on (a full-power capsule grants
// four options and missiles instead), once however many of the ship's colliders touch it.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"

namespace game {

class PlayerController1;

class BounceMove : public engine::Behaviour {
 public:
  std::string DeadTag = "DeadZone";
  int Lifetime = 13;   // seconds a drifting capsule lasts
  float Speed = 5.0f;  // drift, units per second
  bool dont_move = false;
  engine::Ref<PlayerController1> playc;
  bool only_one_bounce = false;  // collected
  bool full_power = false;

  static void describe(engine::Describe<BounceMove>& d);
  void start() override;
  void update() override;
  // Capsules are solid and the removal zones are triggers, so both kinds of contact count alike.
  void on_collision_begin(const engine::Contact& c) override { contact(c); }
  void on_trigger_begin(const engine::Contact& c) override { contact(c); }

 private:
  void contact(const engine::Contact& c);
  engine::Tag dead_tag_;
};

}  // namespace game
