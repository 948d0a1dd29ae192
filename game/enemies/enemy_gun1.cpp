#include "game/enemies/enemy_gun1.h"

namespace game {

namespace {
constexpr float kGunRange = 40.0f;
constexpr float kFlowerRange = 30.0f;
constexpr double kOpen = 0.5;     // seconds a flower stays open
constexpr double kRecheck = 1.5;  // seconds between looks while the ship is away
}  // namespace

void EnemyGun1::describe(engine::Describe<EnemyGun1>& d) {
  d.field("is_flower", &EnemyGun1::is_flower)
      .field("flower1", &EnemyGun1::flower1)
      .field("flower2", &EnemyGun1::flower2);
  d.method("Change_Flower1", &EnemyGun1::Change_Flower1).method("Change_Flower2", &EnemyGun1::Change_Flower2);
}

void EnemyGun1::start() {
  take_weapon();
  if (is_flower) close_flower();
}

void EnemyGun1::update() {
  if (is_flower) return;  // a flower only acts on its own schedule
  if (player_distance() < kGunRange) fire();
}

void EnemyGun1::close_flower() {
  show(flower1, true);
  show(flower2, false);
  schedule("Change_Flower2", random().range_float(2.0f, 6.0f));
}

void EnemyGun1::Change_Flower2() {
  if (player_distance() < kFlowerRange) {
    show(flower1, false);
    show(flower2, true);
    schedule("Change_Flower1", kOpen);
    fire();
  } else {
    schedule("Change_Flower2", kRecheck);
  }
}

void EnemyGun1::Change_Flower1() { close_flower(); }

}  // namespace game
