#pragma once
// A fire serpent: it drifts the way its move_style says and sways its body and tail, turning the
// sway round every 1.5 s, until it burns out at 36 s. The head rides along unmoved.

#include "game/enemies/enemy_behaviour.h"

namespace game {

class EnemyFireD : public EnemyBehaviour {
 public:
  EnemyPart Head;  // carried by the root; the serpent never turns it
  EnemyPart Body1;
  EnemyPart Trail;
  int move_style = 1;  // 1..6 pick a drift from the table; any other value stays put

  static void describe(engine::Describe<EnemyFireD>& d);
  void start() override;
  void update() override;

  void Move_Tailer();

 private:
  int Lifetime = 36;
  float body_rotation = 5.0f;  // sway, degrees per second
  bool tailer_up = false;
};

}  // namespace game
