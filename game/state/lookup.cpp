/*
 * Turns a registered name into its type, then compares type addresses, so a derived class does not
 * match and an unknown name gives null. The pointers returned are borrowed; the object keeps
 * ownership.
 */
#include "game/state/lookup.h"

#include "engine/core/behaviour_type.h"

namespace game {

engine::Behaviour* component_of_type_named(engine::Engine& engine, const engine::GameObject& object,
                                           std::string_view type_name) {
  const engine::BehaviourType* type = engine.registry().find(type_name);
  if (!type) return nullptr;
  for (const auto& b : object.behaviours()) {
    // A destroyed behaviour may still be in the list, so it is passed over. The object's own
    // active state is not tested here, unlike in the search over all objects.
    if (!b->destroyed() && &b->type() == type) return b.get();
  }
  return nullptr;
}

engine::Behaviour* find_object_of_type_named(engine::Engine& engine, std::string_view type_name) {
  const engine::BehaviourType* type = engine.registry().find(type_name);
  if (!type) return nullptr;
  for (const engine::GameObject* o : engine.objects()) {
    if (!o->active_in_hierarchy()) continue;
    for (const auto& b : o->behaviours()) {
      if (!b->destroyed() && &b->type() == type) return b.get();
    }
  }
  return nullptr;
}

}  // namespace game
