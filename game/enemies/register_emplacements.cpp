/*
 * Enters the six ground emplacement generators in the registry it is handed, each under a string
 * that matches its class name.
 */
#include "engine/core/behaviour_type.h"
#include "game/enemies/bg_enemy_gl.h"
#include "game/enemies/register_enemies.h"

namespace game {

void register_emplacements(engine::BehaviourRegistry& registry) {
  registry.add<BG_EnemyGL1>("BG_EnemyGL1");
  registry.add<BG_EnemyGL2>("BG_EnemyGL2");
  registry.add<BG_EnemyGL3>("BG_EnemyGL3");
  registry.add<BG_EnemyGL4>("BG_EnemyGL4");
  registry.add<BG_EnemyGL5>("BG_EnemyGL5");
  registry.add<BG_EnemyGL6>("BG_EnemyGL6");
}

}  // namespace game
