/*
 * Runs an enemy's gun: update() keeps the barrel spin and the reload going, and Shoot() fires
 * NormalGun whenever the gate lets it through, then moves nextFireTime on by FireRate.
 */
#include "game/weapons/weapon_launcher_enemy.h"

namespace game {

void WeaponLauncherEnemy::start() { start_launcher(); }

void WeaponLauncherEnemy::update() {
  spin();
  reload();
}

void WeaponLauncherEnemy::Shoot() {
  if (!pass_gate()) return;
  engine::vec3 origin = object().position();
  // Only the starting depth is flattened; the shot keeps the launcher's rotation.
  if (is_force_z_zero) origin.z = 0.0f;
  Missile = NormalGun;
  spawn_projectiles(origin, object().rotation());
  if (audio1 && !SoundGun.empty()) {
    const int pick = engine().visual_random().range_int(0, static_cast<int>(SoundGun.size()));
    play_one_shot(SoundGun[static_cast<size_t>(pick)]);
  }
  nextFireTime += static_cast<double>(FireRate);
}

}  // namespace game
