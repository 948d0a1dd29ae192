#include "game/register.h"

#include "engine/core/behaviour_type.h"
#include "game/demo/demo.h"

namespace game {

void register_behaviours(engine::BehaviourRegistry& registry) {
  registry.add<DemoDrift>("DemoDrift");
  registry.add<DemoSpawner>("DemoSpawner");
}

}  // namespace game
