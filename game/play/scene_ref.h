#pragma once
// A template field naming another object of the scene (a HUD label, an option craft): the HUD and
// the options are laid out in the scene file, beside the controller rather than inside it, so the
// controller learns them by name and finds them once, when it starts. Hidden objects are found too:
// the options and the spare life icons are hidden most of the time.

#include <string>

#include "engine/core/engine.h"
#include "engine/core/fields.h"

namespace game {

struct SceneRef {
  std::string name;  // empty: no object
  engine::ObjectHandle handle;

  // Finds the object by name; an unknown name is a warning naming `owner` and `field`. Returns it.
  engine::GameObject* resolve(engine::Engine& engine, const std::string& owner, const char* field);
  // The object found by resolve(), while it exists.
  engine::GameObject* get(const engine::Engine& engine) const { return engine.get(handle); }
};

// The first object of the scene called `name`, active or not; null when there is none.
engine::GameObject* find_in_scene(const engine::Engine& engine, const std::string& name);

}  // namespace game

namespace engine {

template <>
struct FieldCodec<game::SceneRef> {
  using Stored = std::string;
  static constexpr const char* type_name = "scene object name";
  static Stored parse(const toml::node& n, LoadContext& ctx) { return FieldCodec<std::string>::parse(n, ctx); }
  static void apply(game::SceneRef& f, const Stored& s, const InstanceContext&) { f = {s, {}}; }
};

}  // namespace engine
