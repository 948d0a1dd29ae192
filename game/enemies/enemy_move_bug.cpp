#include "game/enemies/enemy_move_bug.h"

#include <cmath>

namespace game {

void EnemyMoveBug::describe(engine::Describe<EnemyMoveBug>& d) {
  d.field("BugMain", &EnemyMoveBug::BugMain)
      .field("BugImg", &EnemyMoveBug::BugImg)
      .field("bugimg1", &EnemyMoveBug::bugimg1)
      .field("bugimg2", &EnemyMoveBug::bugimg2);
  d.method("ChangeImage", &EnemyMoveBug::ChangeImage).method("Destroy_Self", &EnemyMoveBug::Destroy_Self);
}

void EnemyMoveBug::start() {
  show_image(bugimg1);
  schedule_repeating("ChangeImage", 1.0, 0.1);
}

void EnemyMoveBug::update() {
  find_player();
  target = engine::vec3(playerPosition.x, playerPosition.y, 0.0f);
  engine::GameObject& self = object();
  self.set_position(engine::move_towards(self.position(), target, 3.0f * dt()));

  const engine::vec3 here = self.position();
  const float phi = std::atan2(playerPosition.y - here.y, playerPosition.x - here.x) * engine::kRad2Deg;
  // The facing just set is (0, 0, phi); it is blended from those numbers, as set, rather than read
  // back from the rotation, where a hair of rounding could turn a 0 into 359.99.
  const engine::vec3 facing(0.0f, 0.0f, engine::wrap_degrees(phi));
  const engine::vec3 toward(target.x, target.y, 0.0f);
  self.set_euler_angles(glm::mix(facing, toward, engine::clamp01(dt())));
}

void EnemyMoveBug::ChangeImage() {
  const bool was = image_change_flg;
  image_change_flg = !image_change_flg;
  show_image(was ? bugimg1 : bugimg2);
}

void EnemyMoveBug::Destroy_Self() { remove_self(); }

void EnemyMoveBug::show_image(int material) {
  if (engine::GameObject* img = BugImg.get(engine())) img->material = material;
}

}  // namespace game
