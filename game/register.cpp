/*
 * Fills the behaviour registry by calling each subsystem's registration in turn; a new subsystem
 * needs its call here before its behaviours can be found by name.
 */
#include "game/register.h"

#include "engine/core/behaviour_type.h"
#include "game/demo/demo.h"

namespace game {

void register_behaviours(engine::BehaviourRegistry& registry) {
  register_demo(registry);
  register_state(registry);
  register_menu(registry);
  register_play(registry);
  register_player(registry);
  register_weapons(registry);
  register_levels(registry);
  register_enemies(registry);
  register_bosses(registry);
}

}  // namespace game
