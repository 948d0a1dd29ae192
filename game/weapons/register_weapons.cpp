#include "engine/core/behaviour_type.h"
#include "game/register.h"

namespace game {

void register_weapons(engine::BehaviourRegistry& registry) {
  (void)registry;
}

}  // namespace game
