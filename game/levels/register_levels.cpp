#include "engine/core/behaviour_type.h"
#include "game/register.h"

namespace game {

void register_levels(engine::BehaviourRegistry& registry) {
  (void)registry;
}

}  // namespace game
