#pragma once
// The weapon selector of the ship and of each option. By convention its launchers are: 0 the main
// gun (normal shot, or the laser), 1 the double shot, 2 the missiles, 3 the second missile
// launcher; the shared weapon flags decide which fire. A template lists the launchers by the parts
// that carry them: WeaponLists = ["main", "double", "missile", "missile2"].

#include <vector>

#include "game/weapons/weapon_launcher1.h"

namespace game {

class WeaponController1 : public engine::Behaviour {
 public:
  std::vector<engine::Ref<WeaponLauncher1>> WeaponLists;  // on named parts of the ship
  int CurrentWeapon = 0;

  static void describe(engine::Describe<WeaponController1>& d);
  void on_enable() override;
  void start() override { on_enable(); }

  void LaunchWeapon();
  void LaunchWeapon(int index);
  void SwitchWeapon();

 private:
  void shoot(int index);
  std::vector<engine::PartRef> weapon_parts_;
  bool parts_bound_ = false;
};

}  // namespace game
