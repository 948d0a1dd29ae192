#include "engine/core/behaviour_type.h"
#include "game/enemies/enemy_move1.h"
#include "game/enemies/enemy_move2.h"
#include "game/enemies/enemy_move3.h"
#include "game/enemies/enemy_move4.h"
#include "game/enemies/enemy_move5.h"
#include "game/enemies/register_enemies.h"

namespace game {

void register_enemy_movers(engine::BehaviourRegistry& registry) {
  registry.add<EnemyMove1>("EnemyMove1");
  registry.add<EnemyMove2>("EnemyMove2");
  registry.add<EnemyMove3>("EnemyMove3");
  registry.add<EnemyMove4>("EnemyMove4");
  registry.add<EnemyMove5>("EnemyMove5");
}

}  // namespace game
