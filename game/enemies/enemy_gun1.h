#pragma once
// A gun on the ground that fires while the ship is within 40, or a flower that stays closed for
// 2 to 6 s, waits until the ship comes within 30 (looking every 1.5 s), then opens for half a
// second with a single shot.

#include "game/enemies/enemy_behaviour.h"

namespace game {

class EnemyGun1 : public EnemyBehaviour {
 public:
  bool is_flower = false;
  EnemyPart flower1;  // closed
  EnemyPart flower2;  // open

  static void describe(engine::Describe<EnemyGun1>& d);
  void start() override;
  void update() override;

  void Change_Flower1();
  void Change_Flower2();

 private:
  void close_flower();
};

}  // namespace game
