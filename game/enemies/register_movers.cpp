/*
 * Registers the ten numbered flyers, each under its class name. EnemyMove6 to EnemyMove10 share
 * one header, typed_movers.h, but are added one by one like the rest. The names are plain
 * literals, so each must be kept paired with its type by hand.
 */
#include "engine/core/behaviour_type.h"
#include "game/enemies/enemy_move1.h"
#include "game/enemies/enemy_move2.h"
#include "game/enemies/enemy_move3.h"
#include "game/enemies/enemy_move4.h"
#include "game/enemies/enemy_move5.h"
#include "game/enemies/register_enemies.h"
#include "game/enemies/typed_movers.h"

namespace game {

void register_enemy_movers(engine::BehaviourRegistry& registry) {
  registry.add<EnemyMove1>("EnemyMove1");
  registry.add<EnemyMove2>("EnemyMove2");
  registry.add<EnemyMove3>("EnemyMove3");
  registry.add<EnemyMove4>("EnemyMove4");
  registry.add<EnemyMove5>("EnemyMove5");
  registry.add<EnemyMove6>("EnemyMove6");
  registry.add<EnemyMove7>("EnemyMove7");
  registry.add<EnemyMove8>("EnemyMove8");
  registry.add<EnemyMove9>("EnemyMove9");
  registry.add<EnemyMove10>("EnemyMove10");
}

}  // namespace game
