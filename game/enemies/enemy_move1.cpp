#include "game/enemies/enemy_move1.h"

#include "game/state/tags.h"

namespace game {

void EnemyMove1::describe(engine::Describe<EnemyMove1>& d) {
  d.field("Tag", &EnemyMove1::Tag);
  d.field("craft", &EnemyMove1::craft);
  d.field("do_not_updn", &EnemyMove1::do_not_updn);
  d.field("speed_rotation", &EnemyMove1::speed_rotation);
  d.field("start_shoot", &EnemyMove1::start_shoot);
  d.method("MoveUpStart", &EnemyMove1::MoveUpStart);
  d.method("MoveUpStop", &EnemyMove1::MoveUpStop);
}

void EnemyMove1::start() {
  remove_after(Lifetime);
  take_weapon();
  up = 0.0f;
  dirx = -1;
  if (!do_not_updn) {
    schedule("MoveUpStart", 1.5);
    schedule("MoveUpStop", 2.0);
    schedule("MoveUpStart", 3.0);
    schedule("MoveUpStop", 3.5);
  }
}

void EnemyMove1::update() {
  spin(craft, speed_rotation);
  move_by(Speed * static_cast<float>(dirx), up);
  if (start_shoot) {
    fire();
    return;
  }
  // Armed from the next frame on: only on the way back, and only once well into the view.
  if (dirx == 1 && object().position().x > -8.0f) start_shoot = true;
}

void EnemyMove1::MoveUpStart() {
  // With nothing to head for the step goes down.
  const engine::GameObject* target = engine().find_with_tag(engine::Tag::of(Tag));
  up = target && target->position().y > object().position().y ? 0.5f * Speed : -0.5f * Speed;
}

void EnemyMove1::MoveUpStop() { up = 0.0f; }

void EnemyMove1::touched(const engine::Contact& c) {
  // The game's own tag, not one looked up when it starts: a touch that comes before its first frame
  // (made in a physics step) must not pass an untagged object for a return zone.
  if (c.other_tag != GameTags::get().ReturnZone) return;
  dirx = 1;
  Speed *= 1.3f;
}

}  // namespace game
