/*
 * Resolves an enemy's launchers from its template parts once, then fires them by index. Both
 * launch methods look entries up through entry(), so a bad index or an empty slot fires nothing.
 */
#include "game/weapons/weapon_controller_enemy.h"

#include "engine/core/game_object.h"

namespace game {

void WeaponControllerEnemy::describe(engine::Describe<WeaponControllerEnemy>& d) {
  d.field("WeaponLists", &WeaponControllerEnemy::weapon_parts_).field("CurrentWeapon", &WeaponControllerEnemy::CurrentWeapon);
}

void WeaponControllerEnemy::on_enable() {
  if (parts_bound_) return;
  parts_bound_ = true;
  if (!WeaponLists.empty()) return;  // set in code
  for (const engine::PartRef& part : weapon_parts_) {
    // An unresolved part keeps its place as an empty entry, so later indices do not shift.
    WeaponLists.emplace_back(part.object ? part.object->get_component<WeaponLauncherEnemy>() : nullptr);
  }
}

namespace {
// Null stands for both an index out of range and an empty entry, so callers need a single test.
WeaponLauncherEnemy* entry(const std::vector<engine::Ref<WeaponLauncherEnemy>>& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
  return list[static_cast<size_t>(index)].get();
}
}  // namespace

void WeaponControllerEnemy::LaunchWeapon() {
  if (!entry(WeaponLists, CurrentWeapon)) return;
  // Entry 0 may be missing while the current one is there: then nothing fires.
  if (WeaponLauncherEnemy* first = entry(WeaponLists, 0)) first->Shoot();
}

void WeaponControllerEnemy::LaunchWeapon(int index) {
  // Stored before it is checked: an index out of range stays current, and LaunchWeapon() then
  // fires nothing until it is changed.
  CurrentWeapon = index;
  if (WeaponLauncherEnemy* launcher = entry(WeaponLists, index)) launcher->Shoot();
}

}  // namespace game
