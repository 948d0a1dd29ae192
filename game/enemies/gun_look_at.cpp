/*
 * Each frame the barrel's rotation slerps a dt-sized fraction of the way to its aim.
 */
#include "game/enemies/gun_look_at.h"

#include <cmath>

namespace game {

void ease_toward_aim(engine::GameObject& o, engine::vec2 d, float factor) {
  const float theta = glm::degrees(std::atan2(d.x, d.y));
  const engine::quat aim = engine::angle_axis(theta, engine::vec3(0, 0, -1));
  o.set_rotation(engine::slerp(o.rotation(), aim, factor));
}

void Gun_LookAt::update() {
  if (!find_player()) return;  // no ship: the barrel holds where it points
  // Aiming +y away from the ship points -y at it: a ship straight below gives theta 0.
  const engine::vec3 away = object().position() - playerPosition;
  ease_toward_aim(object(), engine::vec2(away.x, away.y), dt());
}

}  // namespace game
