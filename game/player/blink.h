#pragma once
// Blinks a part of its object's template while it is active: the ship's hull flickers for as long as
// its invulnerability lasts, so the player sees at a glance that hits pass through. Looks only.

#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"
#include "engine/core/template.h"

namespace game {

class Blink : public engine::Behaviour {
 public:
  engine::PartRef target;  // what blinks, by its path from the template's root
  float period = 0.16f;    // seconds for one off-and-on

  static void describe(engine::Describe<Blink>& d);
  void start() override;
  void update() override;
  void on_disable() override;

 private:
  void set_shown(bool shown);
  engine::ObjectHandle target_;
  double since_ = 0.0;
};

}  // namespace game
