/*
 * Registers the obstacles and the enemies that belong to neither the flyers nor the guns.
 * WallMove, WallUpDn and ObjRotate all come from walls.h. EnemyMoveLion and WallMove declare no
 * describe() of their own, yet they are added by the same call.
 */
#include "engine/core/behaviour_type.h"
#include "game/enemies/enemy_moai1.h"
#include "game/enemies/enemy_move_bubble.h"
#include "game/enemies/enemy_move_bug.h"
#include "game/enemies/enemy_move_cloume.h"
#include "game/enemies/enemy_move_lion.h"
#include "game/enemies/enemy_move_shell.h"
#include "game/enemies/register_enemies.h"
#include "game/enemies/walls.h"

namespace game {

void register_odd_enemies(engine::BehaviourRegistry& registry) {
  registry.add<EnemyMoai1>("EnemyMoai1");
  registry.add<EnemyMoveBubble>("EnemyMoveBubble");
  registry.add<EnemyMoveBug>("EnemyMoveBug");
  registry.add<EnemyMoveCloume>("EnemyMoveCloume");
  registry.add<EnemyMoveLion>("EnemyMoveLion");
  registry.add<EnemyMoveShell>("EnemyMoveShell");
  registry.add<WallMove>("WallMove");
  registry.add<WallUpDn>("WallUpDn");
  registry.add<ObjRotate>("ObjRotate");
}

}  // namespace game
