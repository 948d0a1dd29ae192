#pragma once
// The moving obstacles. None of them answers a contact: a wall rides through the removal zones and
// the ship's shots alike.

#include "game/enemies/enemy_behaviour.h"

namespace game {

// A wall drifting slowly left; only its minute of life ends it.
class WallMove : public EnemyBehaviour {
 public:
  WallMove() : EnemyBehaviour(Contacts::none) {}
  void start() override;
  void update() override;

 private:
  const int Lifetime = 60;
  const float Speed = 1.4f;
};

// A wall that waits for the ship to come near, then slides up (or down) to its limit and stays.
class WallUpDn : public EnemyBehaviour {
 public:
  WallUpDn() : EnemyBehaviour(Contacts::none) {}
  float Speed = 6.5f;
  bool reverse_flg = false;  // slides down to stop_ny instead of up to stop_py
  int start_x = 15;          // the ship's distance that sets it going
  int stop_py = 6;
  int stop_ny = -6;

  static void describe(engine::Describe<WallUpDn>& d);
  void update() override;

 private:
  bool is_start_move = false;
};

// A part turning steadily about its own z axis.
class ObjRotate : public EnemyBehaviour {
 public:
  ObjRotate() : EnemyBehaviour(Contacts::none) {}
  EnemyPart Obj;
  float speed_rotation = 20.0f;

  static void describe(engine::Describe<ObjRotate>& d);
  void update() override;
};

}  // namespace game
