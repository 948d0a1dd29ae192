#pragma once
// An enemy's launcher: the player's launcher without lock-on, muzzle flash or shells.

#include "game/weapons/launcher_base.h"

namespace game {

class WeaponLauncherEnemy : public LauncherBase {
 public:
  bool is_force_z_zero = false;  // shots start on the play plane whatever the launcher's depth

  static void describe(engine::Describe<WeaponLauncherEnemy>& d) {
    describe_launcher(d);
    d.field("is_force_z_zero", &WeaponLauncherEnemy::is_force_z_zero);
  }
  void start() override;
  void update() override;

  void Shoot();
};

}  // namespace game
