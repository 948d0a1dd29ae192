#pragma once
// Every behaviour the game's content may name, registered under its name. Each subsystem registers
// its own in its folder's register_<subsystem>.cpp.

namespace engine {
class BehaviourRegistry;
}

namespace game {

void register_behaviours(engine::BehaviourRegistry& registry);

void register_state(engine::BehaviourRegistry& registry);
void register_menu(engine::BehaviourRegistry& registry);
void register_play(engine::BehaviourRegistry& registry);
void register_player(engine::BehaviourRegistry& registry);
void register_weapons(engine::BehaviourRegistry& registry);
void register_levels(engine::BehaviourRegistry& registry);
void register_enemies(engine::BehaviourRegistry& registry);
void register_bosses(engine::BehaviourRegistry& registry);

}  // namespace game

namespace engine {
class Engine;
}

namespace game {

// The game's parts of the state a replay checks every second: "score and lives" (the run state's
// scores, the ship's counters, the lives and the dialog shown) and "hit points" (every object
// that takes damage, with what it has left).
void add_state_parts(engine::Engine& engine);

}  // namespace game
