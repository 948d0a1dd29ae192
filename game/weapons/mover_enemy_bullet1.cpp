/*
 * Fixes a unit direction towards the ship once, in start(), and moves the shot along it at
 * bulletspeed on each fixed step.
 */
#include "game/weapons/mover_enemy_bullet1.h"

namespace game {

void MoverEnemyBullet1::start() {
  bind_parts();
  engine::GameObject* ship = engine().find_with_tag(GameTags::get().Player);
  playerTransform = handle_of(ship);
  playerPosition = ship ? ship->position() : engine::vec3(0.0f);
  const engine::vec3 to_aim = playerPosition - object().position();
  const float distance = glm::length(to_aim);
  // A shot that starts on its aim point gets a zero direction instead of a division by zero, and
  // stays put until bLifetime ends.
  direction = distance < 0.00001f ? engine::vec3(0.0f) : to_aim / distance;
  engine().destroy(object(), bLifetime);
}

void MoverEnemyBullet1::fixed_update() {
  if (!object().rigid_body()) return;
  object().set_position(object().position() + direction * (bulletspeed * time().delta()));
}

}  // namespace game
