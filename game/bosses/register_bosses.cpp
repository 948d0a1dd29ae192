/*
 * Adds the boss movers and the death effect to the registry, each under its class name as text.
 * WingedBoss and CycleBoss are not registered themselves; Boss3Move and Boss5Move, built on them,
 * come from winged_boss.h.
 */
#include "engine/core/behaviour_type.h"
#include "game/bosses/boss1_move.h"
#include "game/bosses/boss4_move.h"
#include "game/bosses/boss6_move.h"
#include "game/bosses/boss7_move.h"
#include "game/bosses/boss_blast.h"
#include "game/bosses/winged_boss.h"
#include "game/register.h"

namespace game {

void register_bosses(engine::BehaviourRegistry& registry) {
  registry.add<Boss1Move>("Boss1Move");
  registry.add<Boss3Move>("Boss3Move");
  registry.add<Boss4Move>("Boss4Move");
  registry.add<Boss5Move>("Boss5Move");
  registry.add<Boss6Move>("Boss6Move");
  registry.add<Boss7Move>("Boss7Move");
  registry.add<BossBlast>("BossBlast");
}

}  // namespace game
