#include "engine/core/behaviour_type.h"
#include "game/register.h"

namespace game {

void register_play(engine::BehaviourRegistry& registry) {
  (void)registry;
}

}  // namespace game
