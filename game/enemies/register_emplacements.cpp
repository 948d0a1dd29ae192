#include "engine/core/behaviour_type.h"
#include "game/enemies/register_enemies.h"

namespace game {

void register_emplacements(engine::BehaviourRegistry& registry) { (void)registry; }

}  // namespace game
