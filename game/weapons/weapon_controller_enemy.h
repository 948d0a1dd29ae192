#pragma once
// An enemy's weapon selector: an ordered list of launchers on named parts of the enemy. A template
// lists them by part, WeaponLists = ["gun", "tail_gun"]; "" leaves an entry empty.

#include <vector>

#include "game/weapons/weapon_launcher_enemy.h"

namespace game {

class WeaponControllerEnemy : public engine::Behaviour {
 public:
  std::vector<engine::Ref<WeaponLauncherEnemy>> WeaponLists;
  int CurrentWeapon = 0;

  static void describe(engine::Describe<WeaponControllerEnemy>& d);
  void on_enable() override;
  void start() override { on_enable(); }

  // Fires entry 0 (not the current one), as long as the current entry is there.
  void LaunchWeapon();
  void LaunchWeapon(int index);

 private:
  std::vector<engine::PartRef> weapon_parts_;
  bool parts_bound_ = false;
};

}  // namespace game
