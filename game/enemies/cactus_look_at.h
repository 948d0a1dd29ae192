#pragma once
// A cactus on the ground: either it leans its top toward the ship (is_look_at), or it sways its
// craft part back and forth, 2.5 s each way, first the way rotate_left says.

#include "game/enemies/enemy_behaviour.h"

namespace game {

class Cactus_LookAT : public EnemyBehaviour {
 public:
  bool is_look_at = false;
  EnemyPart craft;
  float speed_rotation = 20.0f;  // degrees per second of the sway
  bool rotate_left = true;       // swaying the positive way

  static void describe(engine::Describe<Cactus_LookAT>& d);
  void start() override;
  void update() override;

  void Go_Left();
  void Go_Right();
};

}  // namespace game
