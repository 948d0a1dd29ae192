#pragma once
// A burner on the ground: when the ship comes within 17 it spins for 5 s and lets out five
// enemies, 3 above it (or 3 below when it hangs upside down), then rests 6 s before it can burn
// again. It has no gun of its own.

#include <string>

#include "game/enemies/enemy_behaviour.h"

namespace game {

class EnemyGun2 : public EnemyBehaviour {
 public:
  float speed_rotation = 20.0f;  // spin of craft while burning, degrees per second
  bool is_upsidedonw = false;
  EnemyPart craft;
  engine::TemplateRef Enemy41;  // released above an upright burner
  engine::TemplateRef Enemy42;  // released below one hanging upside down

  static void describe(engine::Describe<EnemyGun2>& d);
  void start() override;
  void update() override;

  void Stop_Burn();
  void Burn_is_enabled();
  void Burn_Enemies();

 private:
  bool start_burn = false;
  bool burn_enabled = false;
  const std::string EnemyTag = "Enemy";
};

}  // namespace game
