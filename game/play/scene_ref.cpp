/*
 * Finds scene objects by name in a walk over the engine's list and keeps the match as a handle.
 */
#include "game/play/scene_ref.h"

namespace game {

engine::GameObject* find_in_scene(const engine::Engine& engine, const std::string& name) {
  for (engine::GameObject* o : engine.objects()) {
    if (!o->destroy_pending() && o->name() == name) return o;
  }
  return nullptr;
}

engine::GameObject* SceneRef::resolve(engine::Engine& engine, const std::string& owner, const char* field) {
  // Cleared first, so a failed resolve leaves no handle from an earlier one.
  handle = {};
  if (name.empty()) return nullptr;
  engine::GameObject* o = find_in_scene(engine, name);
  if (!o) {
    engine.log().warning(owner + "." + field + ": no object \"" + name + "\" in the scene");
    return nullptr;
  }
  handle = o->handle();
  return o;
}

}  // namespace game
