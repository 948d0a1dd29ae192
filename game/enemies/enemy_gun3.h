#pragma once
// A gun with three launchers that asks them in turn, one per frame, while the ship is within 40
// and on the side it guards (above, below, or either).

#include "game/enemies/enemy_behaviour.h"

namespace game {

class EnemyGun3 : public EnemyBehaviour {
 public:
  bool is_attack_up = false;  // only at a ship level with or above it; wins over is_attack_dn
  bool is_attack_dn = false;  // only at a ship level with or below it

  static void describe(engine::Describe<EnemyGun3>& d);
  void start() override;
  void update() override;

 private:
  int w_index = 0;  // launcher asked next
};

}  // namespace game
