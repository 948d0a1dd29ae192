/*
 * Makes the controller, the game manager and the zone cards known to the behaviour registry under
 * their string names.
 */
#include "engine/core/behaviour_type.h"
#include "game/play/game_manager.h"
#include "game/play/game_ui.h"
#include "game/play/zone_cards.h"
#include "game/register.h"

namespace game {

void register_play(engine::BehaviourRegistry& registry) {
  registry.add<GameUI>("GameUI");
  registry.add<GameManager>("GameManager");
  registry.add<ZoneCards>("ZoneCards");
}

}  // namespace game
