#include "game/enemies/enemy_gun3.h"

namespace game {

namespace {
constexpr float kRange = 40.0f;
constexpr int kLaunchers = 3;
}  // namespace

void EnemyGun3::describe(engine::Describe<EnemyGun3>& d) {
  d.field("is_attack_up", &EnemyGun3::is_attack_up).field("is_attack_dn", &EnemyGun3::is_attack_dn);
}

void EnemyGun3::start() { take_weapon(); }

void EnemyGun3::update() {
  const float distance = player_distance();
  const float y = object().position().y;
  bool side = true;
  if (is_attack_up) {
    side = playerPosition.y >= y;
  } else if (is_attack_dn) {
    side = playerPosition.y <= y;
  }
  if (distance >= kRange || !side) return;
  // The turn moves on with every request, shot or not: each launcher keeps its own pace.
  fire(w_index);
  w_index = (w_index + 1) % kLaunchers;
}

}  // namespace game
