#pragma once
// The serpent: a head, a body and a trail flying a timed path. Its style picks the path; each style
// runs through its steps at fixed moments, and in some steps the head spins. The body and trail
// sway one way and then the other, switching every 2 s. It never fires.

#include "game/enemies/enemy_behaviour.h"

namespace game {

class EnemyMove5 : public EnemyBehaviour {
 public:
  EnemyPart Head;
  EnemyPart Body1;
  EnemyPart Trail;
  int move_style = 1;

  static void describe(engine::Describe<EnemyMove5>& d);
  void start() override;
  void update() override;

  void Move_Changes1();
  void Move_Changes2();
  void Move_Changes3();
  void Move3_Changes1();
  void Move3_Changes2();
  void Move4_Changes1();
  void Move4_Changes2();
  void Move_Tailer();

 private:
  int Lifetime = 36;
  int move_steps = 1;
  float speed_rotation = 28.0f;  // the head's spin
  float body_rotation = 5.0f;    // the sway of body and trail
  bool tailer_up = false;
};

}  // namespace game
