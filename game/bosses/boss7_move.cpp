/*
 * Flies the boss in, then leaves everything to schedules: Fire_Weapon picks an attack and always
 * schedules itself again, so one call starts an endless chain.
 */
#include "game/bosses/boss7_move.h"

namespace game {

void Boss7Move::describe(engine::Describe<Boss7Move>& d) {
  d.field("eyeL", &Boss7Move::eyeL)
      .field("eyeR", &Boss7Move::eyeR)
      .field("Ice_texutre", &Boss7Move::Ice_texutre)
      .field("Red_texture", &Boss7Move::Red_texture);
  d.method("Fire_Weapon", &Boss7Move::Fire_Weapon).method("Fire_Laser", &Boss7Move::Fire_Laser);
}

void Boss7Move::start() {
  take_weapon();
  move_speed = 3.0f;
  move_step = 1;
  const engine::vec3 here = object().position();
  target = engine::vec3(21.0f, here.y, here.z);
}

void Boss7Move::update() {
  // Leaving step 1 makes this return early from then on, so only one Fire_Weapon chain is ever
  // started here.
  if (move_step != 1) return;
  fly_toward(target, move_speed, time().delta());
  if (object().position().x <= 21.0f) {
    move_step = 2;
    move_speed = 2.0f;
    schedule("Fire_Weapon", 1.0);
  }
}

void Boss7Move::Fire_Weapon() {
  switch_weapon = random().range_int(1, 5);
  if (switch_weapon <= 2) {
    eyes(Red_texture);
    // The red eyes give 0.8 s of warning, and the next choice comes 2.2 s after the lasers.
    schedule("Fire_Laser", 0.8);
    schedule("Fire_Weapon", 3.0);
  } else {
    eyes(Ice_texutre);
    fire(2);
    schedule("Fire_Weapon", 0.8);
  }
}

void Boss7Move::Fire_Laser() {
  fire(0);
  fire(1);
}

void Boss7Move::eyes(int material) {
  // Each eye is looked up on every call, as it may be gone by now.
  for (const BossPart* eye : {&eyeL, &eyeR}) {
    if (engine::GameObject* o = eye->get(engine())) o->material = material;
  }
}

}  // namespace game
