/*
 * Runs a stone head on two independent chains of timed calls: one alternates Start_Shot() and
 * Stop_Shot() without end, the other walks move_style once from 0 to 5. The calls only set state
 * and show or hide the mouth; update() reads that state each frame to fire, roll and slide. With
 * is_rorate clear, start() never begins the second chain.
 */
#include "game/enemies/enemy_moai1.h"

namespace game {

void EnemyMoai1::describe(engine::Describe<EnemyMoai1>& d) {
  d.field("Mouth", &EnemyMoai1::Mouth)
      .field("Boady", &EnemyMoai1::Boady)
      .field("is_rorate", &EnemyMoai1::is_rorate)
      .field("is_attack_free", &EnemyMoai1::is_attack_free)
      .field("is_attack_up", &EnemyMoai1::is_attack_up)
      .field("is_boss", &EnemyMoai1::is_boss);
  d.method("Start_Shot", &EnemyMoai1::Start_Shot)
      .method("Stop_Shot", &EnemyMoai1::Stop_Shot)
      .method("Move_S1", &EnemyMoai1::Move_S1)
      .method("Move_S2", &EnemyMoai1::Move_S2)
      .method("Move_S3", &EnemyMoai1::Move_S3)
      .method("Move_S4", &EnemyMoai1::Move_S4)
      .method("Move_S5", &EnemyMoai1::Move_S5)
      .method("Stop_Rorate", &EnemyMoai1::Stop_Rorate);
}

void EnemyMoai1::start() {
  take_weapon();
  // The boss waits until it has nearly slid into place; a plain head opens at an unpredictable moment
  // so a row of heads does not fire in step.
  schedule("Start_Shot", is_boss ? 5.0 : static_cast<double>(random().range_float(0.3f, 3.5f)));
  start_shot = false;
  move_style = 0;
  weapon_int = 0;
  if (is_rorate) schedule("Move_S1", 3.5);
}

void EnemyMoai1::update() {
  if (start_shot) shoot();
  if (is_rorate) roll();
  if (is_boss && object().position().x > 13.0f) move_by(-2.5f, 0.0f);
}

void EnemyMoai1::shoot() {
  // player_distance() also refreshes playerPosition, which the height test below reads.
  if (player_distance() >= 30.0f) return;
  if (is_attack_free && is_boss) {
    weapon_int = (weapon_int + 1) % 3;  // 1, 2, 0, 1, ...
    fire(weapon_int);
  } else if (is_attack_free) {
    fire();
  } else {
    const float head_y = object().position().y;
    if (is_attack_up ? playerPosition.y >= head_y : playerPosition.y <= head_y) fire();
  }
}

void EnemyMoai1::roll() {
  // Only the part turns, so the axes move_by() uses stay as they are; 2.7 s at 60 degrees per
  // second make about 162 degrees.
  if (move_style == 1 && !stop_rorate) spin(Boady, 60.0f);
  float v = 0.0f;
  // Steps 2 and 3 last 3 s each, so about 24 units to the left are undone by 24 to the right.
  switch (move_style) {
    case 0: v = -3.0f; break;
    case 2:
    case 5: v = -8.0f; break;
    case 3: v = 8.0f; break;
    default: v = 0.0f; break;  // 1 and 4: it rests where it is
  }
  move_by(v, 0.0f);
}

void EnemyMoai1::Start_Shot() {
  schedule("Stop_Shot", is_boss ? 3.0 : 2.0);
  start_shot = true;
  show(Mouth, false);
}

void EnemyMoai1::Stop_Shot() {
  schedule("Start_Shot", static_cast<double>(random().range_float(0.8f, 2.5f)));
  start_shot = false;
  show(Mouth, true);
}

void EnemyMoai1::Move_S1() {
  move_style = 1;
  schedule("Stop_Rorate", 2.7);
  schedule("Move_S2", 3.5);
}

void EnemyMoai1::Stop_Rorate() { stop_rorate = true; }

void EnemyMoai1::Move_S2() {
  move_style = 2;
  schedule("Move_S3", 3.0);
}

void EnemyMoai1::Move_S3() {
  move_style = 3;
  schedule("Move_S4", 3.0);
}

void EnemyMoai1::Move_S4() {
  move_style = 4;
  schedule("Move_S5", 6.0);
}

// The last step queues nothing, so the head keeps going left at 8 units per second.
void EnemyMoai1::Move_S5() { move_style = 5; }

}  // namespace game
