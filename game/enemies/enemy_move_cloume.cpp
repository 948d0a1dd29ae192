#include "game/enemies/enemy_move_cloume.h"

namespace game {

void EnemyMoveCloume::describe(engine::Describe<EnemyMoveCloume>& d) {
  d.field("rorate_self", &EnemyMoveCloume::rorate_self);
  d.method("Move_Change_Pro", &EnemyMoveCloume::Move_Change_Pro);
}

void EnemyMoveCloume::start() {
  start_rotation_ = object().rotation();
  schedule_repeating("Move_Change_Pro", 5.0, 5.0);
}

void EnemyMoveCloume::update() {
  const float v = move_change_flg ? 2.0f : -2.0f;
  if (!rorate_self) {
    move_by(0.0f, v);
    return;
  }
  // A rolling column rises and sinks along its up axis as it was placed: the roll would otherwise
  // tip its own up axis out of the play plane and send it drifting in depth.
  object().translate(start_rotation_ * engine::vec3(0.0f, v * dt(), 0.0f), engine::Space::world);
  object().rotate(engine::vec3(1, 0, 0), 20.0f * dt(), engine::Space::self);
}

void EnemyMoveCloume::Move_Change_Pro() { move_change_flg = !move_change_flg; }

}  // namespace game
