#pragma once
// A flyer that cruises left to a random stop line, then turns to face the ship and fires while the
// ship is within 30. Its turning and moving on alternate as the "Move_again" and "Turn_again" calls
// it keeps adding, one per frame, come due: the restless drift is part of its character.
// The enemy_32 kind stops further right (x 12..17), cruises at its own speed and creeps on while it
// turns.

#include "game/enemies/enemy_behaviour.h"

namespace game {

class EnemyMove3 : public EnemyBehaviour {
 public:
  bool start_shoot = false;
  float start_x = 10.0f;  // the stop line; drawn anew when it starts
  bool enemy_32 = false;

  static void describe(engine::Describe<EnemyMove3>& d);
  void start() override;
  void update() override;

  void Move_again();
  void Turn_again();

 private:
  int Lifetime = 16;
  float Speed = 7.0f;
  bool stop_and_turn = false;
  float e32_speed = 6.0f;
  bool move_again_flag = false;
};

}  // namespace game
