#pragma once
// A flame: type 1 waits 3 s, then rises until it burns out at 18 s; type 2 spins its craft and
// burns out after 2 s; any other type just stays. "Destroy_Self" ends it through its own hit
// points, so it dies the regular way without giving score.

#include "game/enemies/enemy_behaviour.h"

namespace game {

class EnemyFire1 : public EnemyBehaviour {
 public:
  EnemyPart craft;
  int e_type = 1;

  static void describe(engine::Describe<EnemyFire1>& d);
  void start() override;
  void update() override;

  void Start_To_Move();
  void Destroy_Self();

 private:
  float Speed = 8.0f;             // rise, units per second
  float speed_rotation = 120.0f;  // spin of a type 2 flame, degrees per second
  bool is_start_move = false;
};

}  // namespace game
