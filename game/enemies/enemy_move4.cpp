/*
 * Flies a climber in two phases kept in is_go_up: update() climbs or sinks until the height is
 * reached, then looks the ship up once and runs sideways. Firing has its own timer and may begin
 * in either phase.
 */
#include "game/enemies/enemy_move4.h"

namespace game {

void EnemyMove4::describe(engine::Describe<EnemyMove4>& d) {
  d.field("start_shoot", &EnemyMove4::start_shoot);
  d.field("y_stop", &EnemyMove4::y_stop);
  d.field("ny_stop", &EnemyMove4::ny_stop);
  d.field("craft", &EnemyMove4::craft);
  d.field("is_upsidedown", &EnemyMove4::is_upsidedown);
  d.method("Start_Fire", &EnemyMove4::Start_Fire);
}

void EnemyMove4::start() {
  remove_after(Lifetime);
  take_weapon();
  is_go_up = true;
  schedule("Start_Fire", random().range_int(1, 6));  // 1..5 whole seconds
  if (is_upsidedown) up = -up;
}

void EnemyMove4::update() {
  spin(craft, -speed_rotation);
  if (is_go_up) {
    move_by(-1.4f, up);
    const engine::vec3 self = object().position();
    // Tested after the move, so one that starts beyond its height levels off in its first frame.
    const bool levelled = is_upsidedown ? self.y <= static_cast<float>(ny_stop) : self.y >= static_cast<float>(y_stop);
    if (levelled) {
      is_go_up = false;
      find_player();
      // Chosen once and kept even if the ship crosses over; an equal x goes right.
      dirx = playerPosition.x < self.x ? -1 : 1;
    }
  } else {
    move_by(Speed * static_cast<float>(dirx), 0.0f);
  }
  if (start_shoot) fire();
}

void EnemyMove4::Start_Fire() { start_shoot = true; }

}  // namespace game
