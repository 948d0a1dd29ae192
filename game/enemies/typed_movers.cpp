/*
 * Runs five enemies on one pattern: start() sets the lifetime and any timers, then update() moves,
 * fires or waits by a type number or the ship's distance. Timers name the method they call, and
 * that method either sets a flag for a later update() to read or carries out the next stage
 * itself. An egg's growth is a chain in which each step schedules the next.
 */
#include "game/enemies/typed_movers.h"

#include "game/state/tags.h"

namespace game {

// --- EnemyMove6 ------------------------------------------------------------------------------------

void EnemyMove6::describe(engine::Describe<EnemyMove6>& d) {
  d.field("start_shoot", &EnemyMove6::start_shoot)
      .field("e_type", &EnemyMove6::e_type)
      .field("craft", &EnemyMove6::craft);
  // The timers in start() ask for these methods by string, so the spellings must agree.
  d.method("Start_Fire", &EnemyMove6::Start_Fire).method("Destroy_Self", &EnemyMove6::Destroy_Self);
}

void EnemyMove6::start() {
  take_weapon();
  // Lifetime has to be settled before remove_after() below reads it; other types keep 50 s.
  if (e_type >= 62 && e_type <= 64) Lifetime = 10;
  if (e_type == 61) {
    schedule("Start_Fire", 5.0);
    schedule("Destroy_Self", 8.0);
  }
  remove_after(Lifetime);
}

void EnemyMove6::update() {
  spin(craft, speed_rotation);
  switch (e_type) {
    case 61:
      // At 4 units a second, an unturned flyer starting at x 15 reaches x 7 in about 2 s, well
      // before it opens fire at 5 s.
      if (object().position().x > 7.0f) move_by(-Speed, 0.0f);
      break;
    case 62:
      move_by(-4.0f * Speed, 0.0f);
      break;
    case 63:
      move_by(-4.0f * Speed, 2.0f * Speed);
      break;
    case 64:
      move_by(-4.0f * Speed, -2.0f * Speed);
      break;
    default:
      break;
  }
  // Only type 61 gets a timer for this flag. The other types fire only if start_shoot was set from
  // outside, and then from their first update.
  if (start_shoot) fire();
}

void EnemyMove6::Start_Fire() { start_shoot = true; }

// The regular death with itself as the killer: the hover ends in an explosion and its drops, never
// in points for the player. A hull of more than 1000 hit points outlasts it.
void EnemyMove6::Destroy_Self() { destroy_through_hit_points(); }

// --- EnemyMove7 ------------------------------------------------------------------------------------

void EnemyMove7::describe(engine::Describe<EnemyMove7>& d) {
  d.field("craft", &EnemyMove7::craft)
      .field("start_shoot", &EnemyMove7::start_shoot)
      .field("e_type", &EnemyMove7::e_type);
  d.method("Start_to_Shoot", &EnemyMove7::Start_to_Shoot);
}

void EnemyMove7::start() {
  remove_after(Lifetime);
  take_weapon();
  // The upper bound is excluded, so the delay is 2 or 3 s. The timer runs for every type, but only
  // type 1 reads the flag.
  schedule("Start_to_Shoot", random().range_int(2, 4));
  selfTransform = object().handle();
  find_player();
  const engine::vec3 to_player = playerPosition - object().position();
  const float distance = glm::length(to_player);
  // Dividing by a near-zero length would give no usable direction, so a dasher that starts on the
  // ship stays put. An offset of (-3, -4, 0) has length 5 and gives (-0.6, -0.8, 0).
  direction = distance > 1e-5f ? to_player / distance : engine::vec3(0.0f);
  if (e_type == 2) is_go_up = true;
  if (e_type == 3) is_go_up = false;
}

void EnemyMove7::update() {
  if (!object().rigid_body()) return;
  if (e_type == 2 || e_type == 3) {
    spin(craft, -200.0f);
    if (is_go_up) {
      move_by(-9.0f, 11.0f);
      // The turn comes after the limit is crossed, so y overshoots by up to one step. A full leg
      // of 18 units at 11 a second takes about 1.6 s and carries it some 15 units left.
      if (object().position().y > 10.0f) is_go_up = false;
    } else {
      move_by(-9.0f, -11.0f);
      if (object().position().y < -8.0f) is_go_up = true;
    }
  } else if (e_type == 1) {
    // The dash is aimed once, at where the ship was: it does not follow the ship.
    object().set_position(object().position() + direction * Speed * dt());
    if (start_shoot && object().position().x < 20.0f) fire();
  }
}

void EnemyMove7::Start_to_Shoot() { start_shoot = true; }

// --- EnemyMove8 ------------------------------------------------------------------------------------

void EnemyMove8::describe(engine::Describe<EnemyMove8>& d) {
  d.field("e_mode", &EnemyMove8::e_mode).field("craft", &EnemyMove8::craft);
}

void EnemyMove8::start() {
  switch (e_mode) {
    case 1:
      is_go_up = true;
      break;
    case 2:
      is_go_up = false;
      break;
    case 3:
      is_go_up = false;
      Lifetime = 16;
      break;
    case 4:
      is_go_up = true;
      Lifetime = 16;
      break;
    case 5:
      Lifetime = 16;
      break;
    default:
      break;
  }
  // Must follow the switch, which shortens Lifetime for modes 3 to 5; the others keep 63 s.
  remove_after(Lifetime);
}

void EnemyMove8::update() {
  switch (e_mode) {
    case 1:
    case 2:
      bounce(Speed);
      break;
    case 3:
    case 4:
      turn(craft, engine::vec3(0, 1, 0), 20.0f);
      bounce(UpSpeed);
      break;
    case 5:
      turn(craft, engine::vec3(0, 1, 0), 50.0f);
      move_by(-UpSpeed, 0.0f);
      break;
    case 6:
      turn(craft, engine::vec3(1, 0, 0), 50.0f);
      move_by(-Speed, 0.0f);
      break;
    default:
      break;
  }
}

// Each branch tests only the limit ahead, so a bouncer past one limit and heading back is not
// turned again. A 21-unit leg at 6.5 a second takes about 3.2 s: some 3 units left in modes 1 and
// 2, 21 in modes 3 and 4.
void EnemyMove8::bounce(float horizontal) {
  if (is_go_up) {
    move_by(-horizontal, UpSpeed);
    if (object().position().y > 12.0f) is_go_up = false;
  } else {
    move_by(-horizontal, -UpSpeed);
    if (object().position().y < -9.0f) is_go_up = true;
  }
}

// Scenery turns the bouncer round at once, whichever way it was heading.
void EnemyMove8::touched(const engine::Contact& c) {
  if (c.other_tag == GameTags::get().Scene) is_go_up = !is_go_up;
}

// --- EnemyMove9 ------------------------------------------------------------------------------------

void EnemyMove9::describe(engine::Describe<EnemyMove9>& d) { d.field("craft", &EnemyMove9::craft); }

void EnemyMove9::start() {
  remove_after(Lifetime);
  take_weapon();
}

void EnemyMove9::update() {
  // Nothing is latched here: firing stops when the ship moves out of range and resumes when it
  // returns.
  if (player_distance() < 30.0f) fire();
}

// --- EnemyMove10 -----------------------------------------------------------------------------------

void EnemyMove10::describe(engine::Describe<EnemyMove10>& d) {
  d.field("craft", &EnemyMove10::craft).field("SubE1_Obj", &EnemyMove10::SubE1_Obj);
  d.method("Change_Egg_Scale", &EnemyMove10::Change_Egg_Scale).method("Destroy_Self", &EnemyMove10::Destroy_Self);
}

void EnemyMove10::start() {
  start_burn = false;
  start_change = false;
  remove_after(Lifetime);
}

void EnemyMove10::update() {
  if (start_burn) {
    // Without this second flag every frame of burning would start another growth chain. Burning
    // never resets, so the egg goes on swelling if the ship leaves.
    if (!start_change) {
      start_change = true;
      schedule("Change_Egg_Scale", 1.0);
    }
    return;
  }
  if (player_distance() < 25.0f) start_burn = true;
}

// An egg without a growing part has nothing to swell, so it never hatches and simply leaves with
// its lifetime.
void EnemyMove10::Change_Egg_Scale() {
  engine::GameObject* egg = craft.get(engine());
  if (!egg) return;
  const engine::vec3 scale = egg->local_scale() + engine::vec3(0.05f);
  egg->set_local_scale(scale);
  // Only x is tested. From scale 1, 200 steps of 0.05 reach 11 in about 20 s; with the waits
  // before and after, such an egg must start burning within about 40 s of its 63 to hatch.
  if (scale.x < 11.0f) {
    schedule("Change_Egg_Scale", 0.1);
  } else {
    schedule("Destroy_Self", 1.5);
  }
}

// An egg already on its way out (shot down, or taken by a removal zone this frame) hatches nothing.
void EnemyMove10::Destroy_Self() {
  if (object().destroy_pending()) return;
  remove_self();
  release(SubE1_Obj, object().position());
}

}  // namespace game
