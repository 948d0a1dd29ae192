/*
 * Two machines run side by side here. update() flies the boss by move_step, while a chain of
 * schedules sets weapon_type and is_start_shoot, which update() reads every frame to fire. They
 * meet in Change_Step_to_3, which ends the chase and starts the first weapon cycle; until then the
 * boss holds its fire. The schedules name their methods as text, so those strings have to match
 * the ones given in describe().
 */
#include "game/bosses/boss6_move.h"

#include <string>

namespace game {

// No step table goes to the base, so its timed chain stays idle. With flap(25) in update(), a half
// flap of 3.5 s swings each wing 87.5 degrees.
Boss6Move::Boss6Move() { wing_time = 3.5f; }

void Boss6Move::describe(engine::Describe<Boss6Move>& d) {
  d.field("Wing1", &Boss6Move::Wing1).field("Wing2", &Boss6Move::Wing2);
  describe_wings(d);
  d.method("Change_Step_to_3", &Boss6Move::Change_Step_to_3)
      .method("Pre_LaunchWeapon0", &Boss6Move::Pre_LaunchWeapon0)
      .method("Pre_LaunchWeapon1", &Boss6Move::Pre_LaunchWeapon1)
      .method("LaunchWeapon0", &Boss6Move::LaunchWeapon0)
      .method("LaunchWeapon1", &Boss6Move::LaunchWeapon1)
      .method("LaunchWeapon2", &Boss6Move::LaunchWeapon2);
}

void Boss6Move::start() {
  take_weapon();
  target_tag_ = engine::Tag::of(TargetTag);
  weapon_type = 0;
  move_speed = 3.0f;
  is_start_shoot = false;
  is_up = true;
  move_step = 1;
  const engine::vec3 here = object().position();
  target = engine::vec3(-12.0f, here.y, here.z);
  schedule("Change_Wing", wing_time);
}

void Boss6Move::next_corner(int step, engine::vec2 corner) {
  move_step = step;
  target = engine::vec3(corner, object().position().z);
  log().info("steps=" + std::to_string(move_step));
}

void Boss6Move::update() {
  const float dt = time().delta();
  engine::GameObject& self = object();
  switch (move_step) {
    case 1:
      // fly_toward lands exactly on its target, so comparisons such as this one hold on arrival at
      // the latest and need no tolerance.
      fly_toward(target, move_speed, dt);
      if (self.position().x <= target.x) {
        move_step = 2;
        move_speed = 2.0f;
        schedule("Change_Step_to_3", 16.0);
      }
      break;
    case 2:
      // The chase: while the ship is gone (between a death and its respawn) the boss waits.
      if (engine::GameObject* ship = engine().find_with_tag(target_tag_)) {
        Playertarget = ship->handle();
        target.x = ship->position().x;
        target.y = ship->position().y;
        fly_toward(target, move_speed, dt);
      }
      break;
    case 3: {
      move_speed = 2.0f;
      fly_toward(target, move_speed, dt);
      // The roll onto its back: each angle eases toward (0, 0, 180) by the frame's share.
      const engine::vec3 upside_down(0.0f, 0.0f, 180.0f);
      const engine::vec3 now = self.euler_angles();
      // clamp01 keeps a frame longer than a second from turning past the goal. Easing by a share
      // only creeps up on 180, hence the 0.1 degree tolerance below.
      const engine::vec3 eased = now + (upside_down - now) * engine::clamp01(dt);
      self.set_euler_angles(eased);
      // For a boss coming from the left of x 12 the x test holds all along, so there the roll
      // decides when the step ends.
      if (self.position().x <= target.x && glm::length(eased - upside_down) < 0.1f) {
        move_speed = 3.0f;
        next_corner(4, {5.0f, 6.0f});
      }
      break;
    }
    case 4:
      fly_toward(target, move_speed, dt);
      if (self.position().y >= target.y && self.position().x >= target.x) next_corner(5, {-5.0f, -5.0f});
      break;
    case 5:
      fly_toward(target, move_speed, dt);
      if (self.position().y <= target.y && self.position().x <= target.x) next_corner(6, {-12.0f, 6.0f});
      break;
    case 6:
      fly_toward(target, move_speed, dt);
      if (self.position().y >= target.y && self.position().x <= target.x) {
        // Back through step 3, which finds the roll done and sends the boss round again.
        move_step = 3;
        // With the boss's own position as target, step 3 has nowhere to fly and its x test holds
        // at once.
        target = self.position();
        log().info("steps=" + std::to_string(move_step));
      }
      break;
    default:
      break;
  }

  if (move_step <= 3) {
    const float turn = flap(25.0f) * dt;
    turn_part(Wing1, turn);
    turn_part(Wing2, turn);
  }
  if (is_start_shoot) {
    // Slot 0 accompanies the other slots; the test keeps it from being fired twice in a frame when
    // it is the chosen slot itself.
    if (weapon_type != 0) fire(0);
    fire(weapon_type);
  }
}

void Boss6Move::Change_Step_to_3() {
  move_step = 3;
  target = engine::vec3(12.0f, 0.0f, target.z);
  schedule("LaunchWeapon0", 1.0);
}

void Boss6Move::LaunchWeapon0() {
  weapon_type = 0;
  is_start_shoot = true;
  // The count and both flags must be fresh before the branches go out, since Pre_LaunchWeapon0
  // tells the first ending from the second by them.
  branches_out_ = 2;
  burst_begun_[1] = burst_begun_[2] = false;
  schedule("Pre_LaunchWeapon1", random().range_int(3, 8));
  schedule("LaunchWeapon2", random().range_int(3, 8));
}

void Boss6Move::Pre_LaunchWeapon1() {
  is_start_shoot = false;
  schedule("LaunchWeapon1", 0.8);
}

void Boss6Move::LaunchWeapon1() {
  burst_begun_[1] = true;
  weapon_type = 1;
  is_start_shoot = true;
  schedule("Pre_LaunchWeapon0", 2.0);
}

void Boss6Move::LaunchWeapon2() {
  burst_begun_[2] = true;
  weapon_type = 2;
  is_start_shoot = true;
  schedule("Pre_LaunchWeapon0", 2.0);
}

// Say the draws are 4 for slot 1 and 5 for slot 2: the bursts run from 4.8 to 6.8 s and from 5 to
// 7 s. At 6.8 both have begun, so slot 2 fires on; at 7 the count is 1, firing stops and the next
// cycle begins at 7.8.
void Boss6Move::Pre_LaunchWeapon0() {
  if (branches_out_ > 1) {
    --branches_out_;
    // Both bursts last 2 s, so the one ending now began first: if the other has begun it is the one
    // firing now and goes on; if not, the boss waits for it without firing.
    if (!(burst_begun_[1] && burst_begun_[2])) is_start_shoot = false;
    return;
  }
  branches_out_ = 0;
  is_start_shoot = false;
  schedule("LaunchWeapon0", 0.8);
}

}  // namespace game
