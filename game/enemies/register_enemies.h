#pragma once
// The enemies register in four groups, each in its own file: the flyers, the guns and fire objects,
// the special enemies and obstacles, and the ground emplacement generators.

namespace engine {
class BehaviourRegistry;
}

namespace game {

void register_enemy_movers(engine::BehaviourRegistry& registry);    // register_movers.cpp
void register_enemy_guns(engine::BehaviourRegistry& registry);      // register_guns.cpp
void register_enemy_specials(engine::BehaviourRegistry& registry);  // register_specials.cpp
void register_emplacements(engine::BehaviourRegistry& registry);    // register_emplacements.cpp

}  // namespace game
