/*
 * Decides which of the ship's launchers fire, from the shared flags in run_state.ship. on_enable()
 * first resolves the template's parts into WeaponLists, once, and the launch methods then go
 * through shoot(), which ignores an index out of range or an empty entry.
 */
#include "game/weapons/weapon_controller1.h"

#include "engine/core/game_object.h"
#include "game/state/run_state.h"

namespace game {

void WeaponController1::describe(engine::Describe<WeaponController1>& d) {
  d.field("WeaponLists", &WeaponController1::weapon_parts_).field("CurrentWeapon", &WeaponController1::CurrentWeapon);
}

void WeaponController1::on_enable() {
  if (parts_bound_) return;
  parts_bound_ = true;
  if (!WeaponLists.empty()) return;  // set in code
  for (const engine::PartRef& part : weapon_parts_) {
    // A part without an object still adds an empty entry, so the launchers after it keep the index
    // that LaunchWeapon() expects.
    WeaponLists.emplace_back(part.object ? part.object->get_component<WeaponLauncher1>() : nullptr);
  }
}

void WeaponController1::shoot(int index) {
  if (index < 0 || index >= static_cast<int>(WeaponLists.size())) return;
  if (WeaponLauncher1* launcher = WeaponLists[static_cast<size_t>(index)].get()) launcher->Shoot();
}

void WeaponController1::LaunchWeapon() {
  if (CurrentWeapon < 0 || CurrentWeapon >= static_cast<int>(WeaponLists.size())) return;
  // The current entry only permits the shot; the flags choose what fires. With CurrentWeapon 2 and
  // ismissile off, launcher 0 fires and launcher 2 does not.
  if (!WeaponLists[static_cast<size_t>(CurrentWeapon)]) return;
  if (run_state.ship.islaser) {
    shoot(0);  // the laser replaces the double shot
  } else {
    shoot(0);
    if (run_state.ship.isdouble) shoot(1);
  }
  if (run_state.ship.ismissile) {
    shoot(2);
    if (run_state.ship.missile_type == 2) shoot(3);
  }
}

void WeaponController1::LaunchWeapon(int index) {
  CurrentWeapon = index;
  shoot(index);
}

void WeaponController1::SwitchWeapon() {
  CurrentWeapon += 1;
  // With four entries, 3 wraps to 0; an empty list also ends at 0.
  if (CurrentWeapon >= static_cast<int>(WeaponLists.size())) CurrentWeapon = 0;
}

}  // namespace game
