#include "game/enemies/enemy_move3.h"

#include <cmath>

namespace game {

void EnemyMove3::describe(engine::Describe<EnemyMove3>& d) {
  d.field("start_shoot", &EnemyMove3::start_shoot);
  d.field("start_x", &EnemyMove3::start_x);
  d.field("enemy_32", &EnemyMove3::enemy_32);
  d.method("Move_again", &EnemyMove3::Move_again);
  d.method("Turn_again", &EnemyMove3::Turn_again);
}

void EnemyMove3::start() {
  remove_after(Lifetime);
  take_weapon();
  stop_and_turn = false;
  start_x = static_cast<float>(enemy_32 ? random().range_int(12, 18) : random().range_int(0, 15));
}

void EnemyMove3::update() {
  const float cruise = enemy_32 ? e32_speed : Speed;
  if (!stop_and_turn) {
    move_by(-cruise, 0.0f);
    if (object().position().x < start_x) {
      stop_and_turn = true;
      start_shoot = true;
    }
  }
  if (stop_and_turn && move_again_flag) {
    move_by(-cruise, 0.0f);
    schedule("Turn_again", 4.0);
  } else if (stop_and_turn) {
    find_player();
    const engine::vec3 self = object().position();
    // Measured from whichever of the two is lower: the height difference is never negative, so the
    // craft never turns more than a quarter turn either way.
    const engine::vec3 d = self.y <= playerPosition.y ? playerPosition - self : self - playerPosition;
    const float theta = std::atan2(d.x, d.y) * engine::kRad2Deg;
    object().set_rotation(
        engine::slerp(object().rotation(), engine::angle_axis(theta, engine::vec3(0, 0, 1)), 3.0f * dt()));
    if (enemy_32) move_by(-e32_speed, 0.0f);
    schedule("Move_again", 2.0);
  }
  // Against where the ship was when it last turned, not where it is now.
  if (start_shoot && glm::distance(object().position(), playerPosition) < 30.0f) fire();
}

void EnemyMove3::Move_again() { move_again_flag = true; }

void EnemyMove3::Turn_again() { move_again_flag = false; }

}  // namespace game
