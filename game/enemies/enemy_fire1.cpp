/*
 * Times a flame by its e_type in start() and moves it by the same field in update(), so both must
 * see one value.
 */
#include "game/enemies/enemy_fire1.h"

namespace game {

void EnemyFire1::describe(engine::Describe<EnemyFire1>& d) {
  d.field("craft", &EnemyFire1::craft).field("e_type", &EnemyFire1::e_type);
  d.method("Start_To_Move", &EnemyFire1::Start_To_Move).method("Destroy_Self", &EnemyFire1::Destroy_Self);
}

void EnemyFire1::start() {
  if (e_type == 1) {
    schedule("Start_To_Move", 3.0);
    remove_after(18.0);
  } else if (e_type == 2) {
    remove_after(2.0);
  }
}

void EnemyFire1::update() {
  if (e_type == 1) {
    // With 15 s left after the wait, 8 units per second carry it about 120 units at most.
    if (is_start_move) move_by(0.0f, Speed);
  } else if (e_type == 2) {
    spin(craft, speed_rotation);
  }
}

void EnemyFire1::Start_To_Move() { is_start_move = true; }

void EnemyFire1::Destroy_Self() { destroy_through_hit_points(); }

}  // namespace game
