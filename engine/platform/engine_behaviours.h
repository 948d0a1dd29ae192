#pragma once
// The behaviours the engine itself provides to content (camera, particles, UI, sound, joystick).

namespace engine {

class BehaviourRegistry;

void register_engine_behaviours(BehaviourRegistry& registry);

}  // namespace engine
