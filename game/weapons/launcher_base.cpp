/*
 * Supplies the steps from which derived launchers build a shot: start_launcher first, then
 * pass_gate before spawn_projectiles, with spin and reload run every frame. They share state: the
 * gate spends Ammo and reload refills it, and the gate sets torqueTemp, which spin wears down.
 */
#include "game/weapons/launcher_base.h"

#include "game/weapons/damage_base.h"

namespace game {

void LauncherBase::Unlock() {
  timetolockcount = time().time();
  target = {};
}

void LauncherBase::start_launcher() {
  bind_parts();
  if (Owner.is_null()) Owner = object().root().handle();
  if (!audio1) {
    auto* source = object().get_component<engine::AudioSource>();
    audio1 = source ? source : &object().add_component<engine::AudioSource>();
  }
}

bool LauncherBase::pass_gate() {
  if (InfinityAmmo) {
    // Set back to 1 on each call, so the decrement below never runs it out.
    Ammo = 1;
  } else if (Ammo <= 0) {
    return false;
  }
  const double now = time().time();
  // The comparison is strict, so even with a FireRate of 0 only one call passes at a given time.
  if (!(now > nextFireTime + static_cast<double>(FireRate))) return false;
  nextFireTime = now;
  torqueTemp = TorqueSpeedAxis;
  --Ammo;
  return true;
}

void LauncherBase::spawn_projectiles(const engine::vec3& position, const engine::quat& rotation) {
  engine::Engine& e = engine();
  const engine::vec3 forward = object().forward();
  for (int i = 0; i < NumBullet; ++i) {
    if (!Missile) continue;
    engine::Random& r = random();
    // Drawn in separate statements because C++ leaves the order of function arguments open; this
    // fixes which draw goes to which axis.
    const float sx = r.range_float(-Spread, Spread);
    const float sy = r.range_float(-Spread, Spread);
    const float sz = r.range_float(-Spread, Spread);
    engine::GameObject& shot = e.instantiate(*Missile.get(), position, rotation);
    if (auto* damage = shot.get_component<DamageBase>()) damage->Owner = Owner;
    if (auto* weapon = shot.get_component<WeaponBase>()) {
      weapon->Owner = Owner;
      weapon->Target = target;
    }
    // A Spread of 1 shifts each axis by at most 0.01, about one degree in all.
    const engine::vec3 direction = forward + engine::vec3(sx, sy, sz) / 100.0f;
    shot.set_rotation(engine::look_rotation(direction));
    if (RigidbodyProjectile) {
      if (engine::RigidBody* body = shot.rigid_body()) {
        engine::GameObject* owner = live(Owner);
        // The owner's velocity is set first and the push comes on top of it.
        if (owner && owner->rigid_body()) body->velocity = owner->rigid_body()->velocity;
        body->add_force(direction * ForceShoot);
      }
    }
  }
}

void LauncherBase::spin() {
  engine::GameObject* barrel = live(TorqueObject);
  if (!barrel) return;
  const float dt = time().delta();
  barrel->rotate(torqueTemp * dt, engine::Space::self);
  // Each frame takes off the fraction dt, 2 percent at 0.02 seconds; the clamp stops a long frame
  // from reversing the spin.
  torqueTemp = glm::mix(torqueTemp, engine::vec3(0.0f), engine::clamp01(dt));
}

void LauncherBase::reload() {
  const double now = time().time();
  if (Reloading) {
    const double end = reloadTimeTemp + static_cast<double>(ReloadTime);
    // A zero reload time ends at once rather than dividing by zero.
    ReloadingProcess = ReloadTime > 0 ? static_cast<float>((end - now) / static_cast<double>(ReloadTime)) : 0.0f;
    if (now >= end) {
      Reloading = false;
      if (SoundReloaded) play_one_shot(SoundReloaded);
      Ammo = AmmoMax;
    }
  }
  // Tested after the refill above, so a reload that has just ended is not taken for an empty
  // launcher.
  if (!Reloading && Ammo <= 0) {
    Unlock();
    Reloading = true;
    reloadTimeTemp = now;
    if (SoundReloading) play_one_shot(SoundReloading);
  }
}

void LauncherBase::play_one_shot(engine::SoundRef sound) {
  if (engine::AudioSource* source = audio1.get()) source->play_one_shot(sound);
}

}  // namespace game
