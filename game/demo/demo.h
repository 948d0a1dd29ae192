#pragma once
// The attract-mode demo: rocks drift across the play area past a parked craft. It keeps the
// headless run and the window busy with real objects, contacts and scheduled calls.

#include <string>

#include "engine/core/engine.h"

namespace game {

class DemoDrift : public engine::Behaviour {
 public:
  engine::vec3 velocity{-4.0f, 0.0f, 0.0f};
  engine::vec3 spin{0.0f, 90.0f, 45.0f};  // degrees per second
  float lifetime = 12.0f;
  int hits = 0;

  static void describe(engine::Describe<DemoDrift>& d) {
    d.field("velocity", &DemoDrift::velocity);
    d.field("spin", &DemoDrift::spin);
    d.field("lifetime", &DemoDrift::lifetime);
  }
  void start() override;
  void update() override;
  void on_trigger_begin(const engine::Contact& contact) override;
};

class DemoSpawner : public engine::Behaviour {
 public:
  engine::TemplateRef Rock;
  float interval = 0.5f;
  float min_y = -7.0f;
  float max_y = 9.0f;
  float x = 25.0f;
  int spawned = 0;

  static void describe(engine::Describe<DemoSpawner>& d) {
    d.field("Rock", &DemoSpawner::Rock);
    d.field("interval", &DemoSpawner::interval);
    d.field("min_y", &DemoSpawner::min_y);
    d.field("max_y", &DemoSpawner::max_y);
    d.field("x", &DemoSpawner::x);
    d.method("Spawn", &DemoSpawner::Spawn);
  }
  void start() override;
  void Spawn();
};

}  // namespace game
