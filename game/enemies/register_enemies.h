#pragma once
// The enemies register in four groups, each in its own file: the flyers, the guns and fire objects,
// the odd enemies and obstacles, and the ground emplacement generators.

namespace engine {
class BehaviourRegistry;
}

namespace game {

void register_enemy_movers(engine::BehaviourRegistry& registry);    // register_movers.cpp
void register_enemy_guns(engine::BehaviourRegistry& registry);      // register_guns.cpp
void register_odd_enemies(engine::BehaviourRegistry& registry);  // register_odd_enemies.cpp
void register_emplacements(engine::BehaviourRegistry& registry);    // register_emplacements.cpp

}  // namespace game
