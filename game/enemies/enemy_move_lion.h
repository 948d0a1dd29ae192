#pragma once
// The lion: it sits still until the ship comes within 22 units, and from then on fires for the rest
// of its life, wherever the ship goes.

#include "game/enemies/enemy_behaviour.h"

namespace game {

class EnemyMoveLion : public EnemyBehaviour {
 public:
  void start() override;
  void update() override;

 private:
  bool start_attack = false;
};

}  // namespace game
