#pragma once
// A small headless scene for the weapon tests: the game's behaviours, templates from text, a
// recording audio service, and the shared weapon flags put back to their program-start values.

#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/platform/key_store.h"
#include "engine/platform/engine_behaviours.h"
#include "game/player/player_controller1.h"
#include "game/register.h"

namespace testing_support {

constexpr double kStep = 1.0 / 60.0;

inline engine::ColliderDesc box_collider(engine::vec2 size, bool trigger = false) {
  engine::ColliderDesc d;
  d.shape = engine::ShapeKind::box;
  d.size = size;
  d.trigger = trigger;
  return d;
}
inline engine::ColliderDesc circle_collider(float radius, bool trigger = false) {
  engine::ColliderDesc d;
  d.radius = radius;
  d.trigger = trigger;
  return d;
}

struct WeaponScene {
  engine::KeyStore store;  // in memory only: the score keeper reads and writes it
  engine::Engine e;
  engine::Audio audio;

  WeaponScene() {
    e.set_store(&store);
    engine::register_engine_behaviours(e.registry());
    game::register_behaviours(e.registry());
    audio.record = true;
    e.set_service(&audio);
    reset_flags();
  }
  ~WeaponScene() { reset_flags(); }

  static void reset_flags() {
    game::run_state.ship.isdouble = false;
    game::run_state.ship.islaser = false;
    game::run_state.ship.ismissile = false;
    game::run_state.ship.double_type = 1;
    game::run_state.ship.laser_type = 1;
    game::run_state.ship.missile_type = 1;
  }

  void load(std::string_view text) {
    e.templates().load_templates_text(text, "weapons_test.toml", e.registry());
    e.templates().resolve();
  }
  engine::GameObject& spawn(std::string_view name, engine::vec3 at = engine::vec3(0.0f)) {
    return e.instantiate(name, at);
  }
  // An empty object with a tag (a stand-in ship, enemy, zone or piece of scenery).
  engine::GameObject& tagged(std::string_view tag, engine::vec3 at = engine::vec3(0.0f)) {
    engine::GameObject& o = e.create_object(std::string(tag));
    o.set_tag(tag);
    o.set_position(at);
    return o;
  }
  void frames(int n) { e.run_frames(n, kStep); }
  void frame() { e.frame(kStep); }
  double now() const { return e.time().time(); }

  // The objects made from a template (their roots, not their parts), oldest first.
  std::vector<engine::GameObject*> made_from(std::string_view templ) const {
    std::vector<engine::GameObject*> out;
    for (engine::GameObject* o : e.objects()) {
      const engine::Template* t = o->source_template();
      if (!t || t->name != templ) continue;
      if (o->parent() && o->parent()->source_template() == t) continue;
      out.push_back(o);
    }
    return out;
  }
  int count(std::string_view templ) const { return static_cast<int>(made_from(templ).size()); }
  int played(std::string_view sound) const {
    int n = 0;
    for (const engine::SoundRef& s : audio.played) n += s.name() == sound ? 1 : 0;
    return n;
  }
};

}  // namespace testing_support
