/*
 * Binds the gun, aiming and fire behaviours to their names in the registry. Each name is a string
 * literal, odd capitals included as in Cactus_LookAT, so renaming a class does not rename its
 * entry.
 */
#include "engine/core/behaviour_type.h"
#include "game/enemies/cactus_look_at.h"
#include "game/enemies/enemy_fire1.h"
#include "game/enemies/enemy_fire_d.h"
#include "game/enemies/enemy_gun1.h"
#include "game/enemies/enemy_gun2.h"
#include "game/enemies/enemy_gun3.h"
#include "game/enemies/gun_look_at.h"
#include "game/enemies/register_enemies.h"

namespace game {

void register_enemy_guns(engine::BehaviourRegistry& registry) {
  registry.add<Cactus_LookAT>("Cactus_LookAT");
  registry.add<Gun_LookAt>("Gun_LookAt");
  registry.add<EnemyGun1>("EnemyGun1");
  registry.add<EnemyGun2>("EnemyGun2");
  registry.add<EnemyGun3>("EnemyGun3");
  registry.add<EnemyFire1>("EnemyFire1");
  registry.add<EnemyFireD>("EnemyFireD");
}

}  // namespace game
