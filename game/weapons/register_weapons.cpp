/*
 * Ties the weapon behaviours to the names they are registered under, in one call that takes the
 * registry to fill.
 */
#include "engine/core/behaviour_type.h"
#include "game/register.h"
#include "game/weapons/bullet_mover.h"
#include "game/weapons/damage.h"
#include "game/weapons/damage_manager.h"
#include "game/weapons/destroy_after_seconds.h"
#include "game/weapons/enemy_dead.h"
#include "game/weapons/enemy_sound.h"
#include "game/weapons/mover_bullet_missle.h"
#include "game/weapons/mover_enemy_bullet1.h"
#include "game/weapons/weapon_controller1.h"
#include "game/weapons/weapon_controller_enemy.h"
#include "game/weapons/weapon_launcher1.h"
#include "game/weapons/weapon_launcher_enemy.h"

namespace game {

// The names are plain strings, so renaming a class does not change its string; anything that
// refers to the behaviour by name depends on the string staying as it is.
void register_weapons(engine::BehaviourRegistry& registry) {
  registry.add<WeaponController1>("WeaponController1");
  registry.add<WeaponLauncher1>("WeaponLauncher1");
  registry.add<MoverBullet1>("MoverBullet1");
  registry.add<MoverBulletDouble>("MoverBulletDouble");
  // Only concrete behaviours are added. WeaponBase, from which this mover inherits its common
  // fields, has no entry of its own here.
  registry.add<MoverBulletMissle>("MoverBulletMissle");
  registry.add<MoverLaser2>("MoverLaser2");
  registry.add<Damage>("Damage");
  registry.add<DamageManager>("DamageManager");
  registry.add<FlightOnDead>("FlightOnDead");
  registry.add<EnemyDead>("EnemyDead");
  registry.add<EnemySound>("EnemySound");
  registry.add<DestroyAfterSeconds>("DestroyAfterSeconds");
  registry.add<WeaponControllerEnemy>("WeaponControllerEnemy");
  registry.add<WeaponLauncherEnemy>("WeaponLauncherEnemy");
  registry.add<MoverEnemyBullet1>("MoverEnemyBullet1");
}

}  // namespace game
