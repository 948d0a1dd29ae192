/*
 * A distance check latches once, and every update after that one calls fire().
 */
#include "game/enemies/enemy_move_lion.h"

namespace game {

void EnemyMoveLion::start() {
  start_attack = false;
  take_weapon();
}

void EnemyMoveLion::update() {
  if (start_attack) {
    fire();
    return;
  }
  if (player_distance() < 22.0f) start_attack = true;
}

}  // namespace game
