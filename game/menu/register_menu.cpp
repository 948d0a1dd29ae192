/*
 * Makes the main menu's behaviour known to the registry under its name.
 */
#include "engine/core/behaviour_type.h"
#include "game/menu/menu_start.h"
#include "game/register.h"

namespace game {

void register_menu(engine::BehaviourRegistry& registry) { registry.add<MenuStart>("MenuStart"); }

}  // namespace game
