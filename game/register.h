#pragma once
// Every behaviour class of the game, registered under the name templates use.

namespace engine {
class BehaviourRegistry;
}

namespace game {
void register_behaviours(engine::BehaviourRegistry& registry);
}
