#pragma once
// What the player's launcher and the enemies' launcher share: the fire-rate gate and ammunition,
// the reload cycle, the spin of a rotating barrel, and spawning a shot with its owner and spread.

#include <vector>

#include "engine/audio/audio.h"
#include "game/weapons/weapon_base.h"

namespace game {

class LauncherBase : public WeaponBase {
 public:
  engine::TemplateRef Missile;    // the projectile of the current shot
  engine::TemplateRef NormalGun;  // the plain projectile
  float FireRate = 0.1f;          // seconds; shots end up at least two of these apart
  float Spread = 1.0f;            // random deviation per axis, hundredths of the forward vector
  float ForceShoot = 8000.0f;
  int NumBullet = 1;
  int Ammo = 10;
  int AmmoMax = 10;
  bool InfinityAmmo = false;
  float ReloadTime = 1.0f;
  float DistanceLock = 200.0f;
  float TimeToLock = 2.0f;
  float AimDirection = 0.8f;
  std::vector<engine::SoundRef> SoundGun;
  engine::SoundRef SoundReloading;
  engine::SoundRef SoundReloaded;

  double timetolockcount = 0.0;  // time of the last unlock
  double nextFireTime = 0.0;
  engine::ObjectHandle target;   // the locked target
  engine::vec3 torqueTemp{0.0f};
  double reloadTimeTemp = 0.0;
  engine::Ref<engine::AudioSource> audio1;
  bool Reloading = false;
  float ReloadingProcess = 0.0f;  // remaining fraction of the reload, 1 down to 0

  void Unlock();

  template <class T>
  static void describe_launcher(engine::Describe<T>& d) {
    describe_weapon_base(d);
    d.field("Missile", &LauncherBase::Missile)
        .field("NormalGun", &LauncherBase::NormalGun)
        .field("FireRate", &LauncherBase::FireRate)
        .field("Spread", &LauncherBase::Spread)
        .field("ForceShoot", &LauncherBase::ForceShoot)
        .field("NumBullet", &LauncherBase::NumBullet)
        .field("Ammo", &LauncherBase::Ammo)
        .field("AmmoMax", &LauncherBase::AmmoMax)
        .field("InfinityAmmo", &LauncherBase::InfinityAmmo)
        .field("ReloadTime", &LauncherBase::ReloadTime)
        .field("DistanceLock", &LauncherBase::DistanceLock)
        .field("TimeToLock", &LauncherBase::TimeToLock)
        .field("AimDirection", &LauncherBase::AimDirection)
        .field("SoundGun", &LauncherBase::SoundGun)
        .field("SoundReloading", &LauncherBase::SoundReloading)
        .field("SoundReloaded", &LauncherBase::SoundReloaded);
  }

 protected:
  // Owner defaults to the root of the launcher's hierarchy, audio1 to the object's audio source
  // (one is added when there is none).
  void start_launcher();
  // Ammunition and the gate; on a pass, books the shot (time, spin, one round spent).
  bool pass_gate();
  // Spawns NumBullet of `Missile` at the origin, each with the owner and target handed over, turned
  // to the launcher's forward plus the spread, pushed when RigidbodyProjectile is set.
  void spawn_projectiles(const engine::vec3& position, const engine::quat& rotation);
  // The barrel spin and the reload cycle, each frame.
  void spin();
  void reload();
  void play_one_shot(engine::SoundRef sound);
};

}  // namespace game
