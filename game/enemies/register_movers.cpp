#include "engine/core/behaviour_type.h"
#include "game/enemies/register_enemies.h"
#include "game/enemies/typed_movers.h"

namespace game {

void register_enemy_movers(engine::BehaviourRegistry& registry) {
  registry.add<EnemyMove6>("EnemyMove6");
  registry.add<EnemyMove7>("EnemyMove7");
  registry.add<EnemyMove8>("EnemyMove8");
  registry.add<EnemyMove9>("EnemyMove9");
  registry.add<EnemyMove10>("EnemyMove10");
}

}  // namespace game
