/*
 * Passes one registry through the four group functions, so one call registers all of these
 * enemies.
 */
#include "game/enemies/register_enemies.h"

#include "engine/core/behaviour_type.h"
#include "game/register.h"

namespace game {

void register_enemies(engine::BehaviourRegistry& registry) {
  register_enemy_movers(registry);
  register_enemy_guns(registry);
  register_odd_enemies(registry);
  register_emplacements(registry);
}

}  // namespace game
