/*
 * Flies left at a fixed speed while up, set in start() or flipped by a repeating call, gives the
 * vertical share; a separate timer turns on firing, which then stays on.
 */
#include "game/enemies/enemy_move2.h"

namespace game {

void EnemyMove2::describe(engine::Describe<EnemyMove2>& d) {
  d.field("move_updn", &EnemyMove2::move_updn);
  d.field("move_uponly", &EnemyMove2::move_uponly);
  d.field("move_dnonly", &EnemyMove2::move_dnonly);
  d.field("craft", &EnemyMove2::craft);
  d.field("start_shoot", &EnemyMove2::start_shoot);
  d.method("MoveUpDn", &EnemyMove2::MoveUpDn);
  d.method("Start_to_Shoot", &EnemyMove2::Start_to_Shoot);
}

void EnemyMove2::start() {
  remove_after(Lifetime);
  take_weapon();
  up = 0.0f;
  updn = false;
  // Tested first and true by default, so a template must clear move_updn to get a steady drift.
  if (move_updn) {
    schedule_repeating("MoveUpDn", 0.0, 0.7);
  } else if (move_uponly) {
    up = 0.3f;
  } else if (move_dnonly) {
    up = -0.3f;
  }
  schedule("Start_to_Shoot", random().range_int(3, 8));  // 3..7 whole seconds
}

void EnemyMove2::update() {
  move_by(-Speed, up * Speed);
  if (start_shoot) fire();
}

void EnemyMove2::MoveUpDn() {
  // At the full Speed of 7, 0.7 s makes legs of about 4.9 units.
  up = updn ? 1.0f : -1.0f;
  updn = !updn;
}

void EnemyMove2::Start_to_Shoot() { start_shoot = true; }

}  // namespace game
