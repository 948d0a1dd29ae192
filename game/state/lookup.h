#pragma once
// Finding a behaviour by the name its class is registered under ("PlayerController1", "Level3"),
// for a subsystem that drives another one without including it: the in-game controller enables
// the level script of its zone and calls the ship's operations by name, while the scripts and the
// ship include the controller. Same rules as the typed look-ups: exactly that class, not a kind of it.

#include <string_view>

#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace game {

// The first behaviour of exactly the class registered as `type_name` on `object`; null when none.
engine::Behaviour* component_of_type_named(engine::Engine& engine, const engine::GameObject& object,
                                           std::string_view type_name);
// The first active object's behaviour of exactly that class, in creation order; null when none.
engine::Behaviour* find_object_of_type_named(engine::Engine& engine, std::string_view type_name);

}  // namespace game
