/*
 * Fires the player's projectiles and keeps the lock-on target. Shoot() passes the gate, takes the
 * muzzle whose turn it is, picks the projectile from the shared flags in run_state.ship, spawns it
 * and then moves nextFireTime on. Separately, update() searches for a target and drops one that
 * has left range or aim, and on_gui() draws the markers from the same tags and limits. The tags
 * are resolved in start(), so the search finds nothing before that.
 */
#include "game/weapons/weapon_launcher1.h"

#include <cmath>
#include <string>

#include "engine/render/camera.h"
#include "engine/render/gui.h"
#include "game/state/run_state.h"

namespace game {

void WeaponLauncher1::describe(engine::Describe<WeaponLauncher1>& d) {
  describe_launcher(d);
  d.field("WeaponName", &WeaponLauncher1::WeaponName)
      .field("Icon", &WeaponLauncher1::Icon)
      .field("MissileOuter", &WeaponLauncher1::missile_outer_parts_)
      .field("isMissile", &WeaponLauncher1::isMissile)
      .field("Laser1", &WeaponLauncher1::Laser1)
      .field("Laser2", &WeaponLauncher1::Laser2)
      .field("Laser3", &WeaponLauncher1::Laser3)
      .field("Laser4", &WeaponLauncher1::Laser4)
      .field("Missile1", &WeaponLauncher1::Missile1)
      .field("Missile2", &WeaponLauncher1::Missile2)
      .field("Missile3", &WeaponLauncher1::Missile3)
      .field("Missile4", &WeaponLauncher1::Missile4)
      .field("ShowHUD", &WeaponLauncher1::ShowHUD)
      .field("TargetLockOnTexture", &WeaponLauncher1::TargetLockOnTexture)
      .field("TargetLockedTexture", &WeaponLauncher1::TargetLockedTexture)
      .field("Seeker", &WeaponLauncher1::Seeker)
      .field("Shell", &WeaponLauncher1::Shell)
      .field("ShellLifeTime", &WeaponLauncher1::ShellLifeTime)
      .field("ShellOuter", &WeaponLauncher1::shell_outer_parts_)
      .field("ShellOutForce", &WeaponLauncher1::ShellOutForce)
      .field("Muzzle", &WeaponLauncher1::Muzzle)
      .field("MuzzleLifeTime", &WeaponLauncher1::MuzzleLifeTime);
}

// Lists filled in code win over the template's. A part without an object still takes a slot as a
// null handle, and on that slot's turn the shot leaves from the launcher itself.
void WeaponLauncher1::bind_own_parts() {
  if (MissileOuter.empty()) {
    for (const engine::PartRef& p : missile_outer_parts_) MissileOuter.push_back(handle_of(p));
  }
  if (ShellOuter.empty()) {
    for (const engine::PartRef& p : shell_outer_parts_) ShellOuter.push_back(handle_of(p));
  }
}

void WeaponLauncher1::start() {
  start_launcher();
  // Cleared first so that a second start() does not double the tags. Later changes to TargetTag
  // have no effect until start() runs again.
  target_tags_.clear();
  for (const std::string& name : TargetTag) target_tags_.push_back(engine::Tag::of(name));
}

void WeaponLauncher1::Shoot() {
  // A refused shot returns before anything changes here, so the muzzle turn is not used up.
  if (!pass_gate()) return;
  engine::Engine& e = engine();

  // Origin: the launcher, or the muzzle whose turn it is; then the turn passes on.
  engine::vec3 origin = object().position();
  engine::quat rotation = object().rotation();
  const int outers = static_cast<int>(MissileOuter.size());
  if (outers > 0) {
    // currentOuter is public and the list can change, so the index is brought back into range
    // before use.
    if (currentOuter < 0 || currentOuter >= outers) currentOuter = 0;
    if (engine::GameObject* muzzle = live(MissileOuter[static_cast<size_t>(currentOuter)])) {
      origin = muzzle->position();
      rotation = muzzle->rotation();
    }
    // Three muzzles fire in the order 0, 1, 2, 0. The turn passes on even when the muzzle is gone.
    currentOuter = (currentOuter + 1) % outers;
  }

  if (Muzzle) {
    engine::GameObject& flash = e.instantiate(*Muzzle.get(), origin, rotation, &object());
    e.destroy(flash, MuzzleLifeTime);
    // The flash moves on to the muzzle that fires next.
    if (outers > 0) {
      if (engine::GameObject* next = live(MissileOuter[static_cast<size_t>(currentOuter)])) flash.set_parent(next, true);
    }
  }

  // A missile launcher keeps its own FireRate. The two gun branches set theirs on every shot, so a
  // rate configured on a gun is replaced by its first one.
  if (isMissile) {
    switch (run_state.ship.missile_type) {
      case 1: Missile = Missile1; break;
      case 2: Missile = Missile2; break;
      case 3: Missile = Missile3; break;
      case 4: Missile = Missile4; break;
      default: break;  // any other value keeps the last projectile
    }
  } else if (run_state.ship.islaser) {
    FireRate = 0.18f;
    switch (run_state.ship.laser_type) {
      case 1: Missile = Laser1; break;
      case 2: Missile = Laser2; break;
      case 3: Missile = Laser3; break;
      default: Missile = Laser4; break;
    }
  } else {
    Missile = NormalGun;
    FireRate = 0.16f;
  }

  spawn_projectiles(origin, rotation);

  if (Shell) {
    engine::GameObject* point = &object();
    if (!ShellOuter.empty()) {
      // Indexed with the muzzle's turn; a shorter list than the muzzles' falls back to the launcher.
      const size_t i = static_cast<size_t>(currentOuter);
      // Without muzzles the turn does not advance, so the shells keep using the same outlet.
      if (i < ShellOuter.size()) {
        if (engine::GameObject* p = live(ShellOuter[i])) point = p;
      }
    }
    engine::GameObject& shell = e.instantiate(*Shell.get(), point->position(), e.visual_random().rotation());
    e.destroy(shell, ShellLifeTime);
    if (engine::RigidBody* body = shell.rigid_body()) {
      body->add_force(point->forward() * static_cast<float>(ShellOutForce));
    }
  }

  // Both sounds must be present: with a single entry in SoundGun even the normal shot is silent.
  if (audio1 && SoundGun.size() >= 2) play_one_shot(run_state.ship.islaser ? SoundGun[1] : SoundGun[0]);
  // Comes after the branches above, so a switch from gun to laser already counts 0.18 s, not 0.16
  // s, for this shot.
  nextFireTime += static_cast<double>(FireRate);
}

engine::vec3 WeaponLauncher1::direction_to(const engine::GameObject& o, float& distance) const {
  const engine::vec3 d = o.position() - object().position();
  distance = glm::length(d);
  // The zero vector makes a dot product of 0, so an object at the launcher's own position passes
  // the aim tests only if AimDirection admits 0.
  return distance < 0.00001f ? engine::vec3(0.0f) : d / distance;
}

// Runs on every update and does not stick to the old target: a nearer candidate replaces it. When
// nothing qualifies, target is left alone and keep_lock() decides whether it stays.
void WeaponLauncher1::seek() {
  const engine::vec3 forward = object().forward();
  const double now = time().time();
  for (engine::Tag tag : target_tags_) {
    engine().find_all_with_tag(tag, found_);
    if (found_.empty()) continue;
    // The best distance starts afresh for each tag: a later tag's nearest replaces an earlier one.
    float best = 2147483648.0f;
    // With two tags, an object of the first at distance 10 and one of the second at 40 leave the
    // second locked.
    for (engine::GameObject* o : found_) {
      float distance = 0.0f;
      const engine::vec3 dir = direction_to(*o, distance);
      // The dot product of unit vectors is the cosine of the angle between them: an AimDirection
      // of 0.8 admits about 37 degrees to either side of forward.
      if (glm::dot(dir, forward) < AimDirection) continue;
      // The time test holds back every lock until TimeToLock seconds after timetolockcount. Among
      // equal distances the first one found wins, as the comparison is strict.
      if (distance < best && distance < DistanceLock && now > timetolockcount + static_cast<double>(TimeToLock)) {
        target = o->handle();
        best = distance;
      }
    }
  }
}

// A target that no longer exists leaves nothing to measure, so its handle stays as it is and
// live() gives null for it.
void WeaponLauncher1::keep_lock() {
  engine::GameObject* locked = live(target);
  if (!locked) return;
  float distance = 0.0f;
  const engine::vec3 dir = direction_to(*locked, distance);
  if (distance > DistanceLock || glm::dot(dir, object().forward()) <= AimDirection) Unlock();
}

void WeaponLauncher1::update() {
  spin();
  if (Seeker) seek();
  // Runs after seek(), so a new lock is checked in the same update, and also without Seeker, for a
  // target set some other way.
  keep_lock();
  reload();
}

void WeaponLauncher1::draw_marker(const engine::GameObject& o, bool locked) {
  if (!ShowHUD) return;
  engine::Gui* gui = engine().service<engine::Gui>();
  const engine::Camera* camera = engine::Camera::current(engine());
  if (!gui || !camera) return;
  const engine::vec3 from_camera = o.position() - camera->game_object().position();
  const float length = glm::length(from_camera);
  // The length test keeps the division away from zero; the 0.5 limits markers to objects less than
  // 60 degrees off the camera's forward direction.
  if (length < 0.00001f || glm::dot(from_camera / length, camera->forward()) <= 0.5f) return;
  const engine::vec3 p = camera->world_to_screen(o.position());
  const float height = static_cast<float>(gui->screen_height());
  const engine::SpriteRef texture = locked ? TargetLockedTexture : TargetLockOnTexture;
  if (texture) {
    const engine::vec2 size = gui->texture_size(texture);
    // Rounded down so that the offset is in whole pixels: a texture 33 wide is shifted by 16.
    const float half_w = std::floor(size.x / 2.0f), half_h = std::floor(size.y / 2.0f);
    // The GUI counts y downwards and the projected point upwards, hence the flip: at height 720, a
    // y of 700 is drawn around 20.
    gui->draw_texture({p.x - half_w, height - p.y - half_h, size.x, size.y}, texture);
  }
  if (locked) {
    float distance = 0.0f;
    // The label gives the distance from the launcher, not from the camera, rounded down: 12.9
    // reads as 12m.
    direction_to(o, distance);
    const std::string text = o.name() + " " + std::to_string(static_cast<long long>(std::floor(distance))) + "m.";
    gui->label({p.x + 40.0f, height - p.y, 200.0f, 30.0f}, text);
  }
}

void WeaponLauncher1::on_gui() {
  if (!Seeker) return;
  if (engine::GameObject* locked = live(target)) draw_marker(*locked, true);
  const engine::vec3 forward = object().forward();
  for (engine::Tag tag : target_tags_) {
    // found_ holds raw pointers, so each search refills it just before it is read; the results of
    // seek() are not reused.
    engine().find_all_with_tag(tag, found_);
    for (engine::GameObject* o : found_) {
      float distance = 0.0f;
      const engine::vec3 dir = direction_to(*o, distance);
      // The same cone and range as in seek() but without its delay, so a candidate can be marked
      // before it can be locked.
      if (glm::dot(dir, forward) >= AimDirection && distance < DistanceLock) draw_marker(*o, false);
    }
  }
}

}  // namespace game
