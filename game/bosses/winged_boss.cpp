#include "game/bosses/winged_boss.h"

namespace game {

void WingedBoss::Change_Wing() {
  is_up = !is_up;
  schedule("Change_Wing", wing_time);
}

// --- the two-weapon cycle of bosses 3 and 5 ------------------------------------------------------

bool CycleBoss::entered_step(int step) {
  if (step == 2) {
    weapon_type = 0;
    is_start_shoot = true;
    schedule("Pre_LaunchWeapon1", 4.0);
  }
  return true;
}

void CycleBoss::Pre_LaunchWeapon1() {
  is_start_shoot = false;
  before_burst(1);
  schedule("LaunchWeapon1", 0.8);
}

void CycleBoss::LaunchWeapon1() {
  weapon_type = 1;
  is_start_shoot = true;
  schedule("Pre_LaunchWeapon0", 2.0);
}

void CycleBoss::Pre_LaunchWeapon0() {
  is_start_shoot = false;
  before_burst(0);
  schedule("LaunchWeapon0", 0.8);
}

void CycleBoss::LaunchWeapon0() {
  weapon_type = 0;
  is_start_shoot = true;
  schedule("Pre_LaunchWeapon1", random().range_int(3, 8));
}

// --- boss 3 ----------------------------------------------------------------------------------

namespace {
// Steps 12..18 repeat for ever (42 s each), reached 45.2 s after the start. Step 17 flies back to
// the right for 8 s at 1.875 units a second, just the 15 units step 16 took it left in its 5 s: at
// 3 a second it went 9 units further right every repetition than it came, and after the second
// the bird hung beyond the right edge of the view, out of the ship's reach, and drifted further.
constexpr BossStep kBoss3Steps[] = {
    {},
    {{-2, 0}, 0, 2, 7.0},
    {{0, -2}, 0, 3, 2.5},
    {{-3, 2}, 0, 4, 2.6},
    {{0, 0}, 0, 5, 5.8},
    {{0, -3}, 0, 6, 3.5},
    {{3, 2}, 0, 7, 3.4},
    {{-3, 2}, 0, 8, 2.4},
    {{0, -3}, 0, 9, 6.0},
    {{3, 2}, 0, 10, 4.0},
    {{-2, 2}, 0, 11, 6.0},
    {{-2, -2}, 0, 12, 2.0},
    {{0, 0}, 0, 13, 8.0},
    {{0, -3}, 0, 14, 2.5},
    {{0, 0}, 0, 15, 8.0},
    {{0, 3}, 0, 16, 2.5},
    {{-3, 0}, 0, 17, 5.0},
    {{1.875f, 0}, 0, 18, 8.0},
    {{0, 0}, 0, 12, 8.0},
};
// Boss 5: gentler moves; steps 12..18 repeat (40 s each) from 41.6 s on.
constexpr BossStep kBoss5Steps[] = {
    {},
    {{-2, 0}, 0, 2, 7.0},
    {{0, -2}, 0, 3, 2.5},
    {{-2, 2}, 0, 4, 2.6},
    {{0, 0}, 0, 5, 5.8},
    {{0, -2}, 0, 6, 3.5},
    {{2, 2}, 0, 7, 3.4},
    {{-2, 2}, 0, 8, 2.4},
    {{0, -2}, 0, 9, 6.0},
    {{2, 2}, 0, 10, 4.0},
    {{-2, 2}, 0, 11, 2.4},
    {{-2, -2}, 0, 12, 2.0},
    {{0, 0}, 0, 13, 8.0},
    {{0, -2}, 0, 14, 2.5},
    {{0, 0}, 0, 15, 8.0},
    {{0, 2}, 0, 16, 2.5},
    {{-3, -2}, 0, 17, 8.0},
    {{3, 2}, 0, 18, 8.0},
    {{0, 0}, 0, 12, 3.0},
};
}  // namespace

Boss3Move::Boss3Move() : CycleBoss(kBoss3Steps) { wing_time = 1.0f; }

void Boss3Move::describe(engine::Describe<Boss3Move>& d) {
  d.field("Wing1", &Boss3Move::Wing1)
      .field("Wing2", &Boss3Move::Wing2)
      .field("Mouth0", &Boss3Move::Mouth0)
      .field("Mouth1", &Boss3Move::Mouth1);
  describe_cycle(d);
}

void Boss3Move::start() {
  take_weapon();
  before_burst(0);
  weapon_type = 0;
  is_start_shoot = false;
  is_up = true;
  start_steps();
  schedule("Change_Wing", wing_time);
}

void Boss3Move::update() {
  const float dt = time().delta();
  apply_step(dt);
  turn_part(Wing1, flap(32.0f) * dt);
  turn_part(Wing2, flap(-32.0f) * dt);
  if (is_start_shoot) fire(weapon_type);
}

void Boss3Move::before_burst(int slot) {
  show_part(Mouth0, slot == 0);
  show_part(Mouth1, slot == 1);
}

// --- boss 5 ----------------------------------------------------------------------------------

Boss5Move::Boss5Move() : CycleBoss(kBoss5Steps) { wing_time = 3.5f; }

void Boss5Move::describe(engine::Describe<Boss5Move>& d) {
  d.field("Wing1", &Boss5Move::Wing1)
      .field("Wing2", &Boss5Move::Wing2)
      .field("Wing3", &Boss5Move::Wing3)
      .field("Wing4", &Boss5Move::Wing4);
  describe_cycle(d);
  d.method("Change_Wing2", &Boss5Move::Change_Wing2);
}

void Boss5Move::start() {
  take_weapon();
  weapon_type = 0;
  is_start_shoot = false;
  is_up = true;
  is_w2up = true;
  start_steps();
  schedule("Change_Wing", wing_time);
  schedule("Change_Wing2", wing2_time);
}

void Boss5Move::update() {
  const float dt = time().delta();
  apply_step(dt);
  turn_part(Wing1, flap(25.0f) * dt);
  turn_part(Wing2, flap(25.0f) * dt);
  const float second = (is_w2up ? 15.0f : -15.0f) * dt;
  turn_part(Wing3, second);
  turn_part(Wing4, second);
  // Its sweeps of steps 16 and 17 are flown without firing, whatever the cycle says.
  if (is_start_shoot && move_step != 16 && move_step != 17) fire(weapon_type);
}

void Boss5Move::Change_Wing2() {
  is_w2up = !is_w2up;
  schedule("Change_Wing2", wing2_time);
}

}  // namespace game
