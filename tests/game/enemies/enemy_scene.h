#pragma once
// A small headless scene for the enemy tests: the weapon scene's game behaviours and templates from
// text, plus a stand-in ship, removal and return zones, and a way to follow one enemy by handle.

#include <string_view>

#include "../weapons/weapon_scene.h"

namespace testing_support {

struct EnemyScene : WeaponScene {
  // The ship as the enemies see it: an object tagged "Player" (with a small collider, so contacts
  // and shots behave as in the game when a test wants them).
  engine::GameObject& player(engine::vec3 at = engine::vec3(0.0f)) {
    engine::GameObject& p = tagged("Player", at);
    p.add_collider(circle_collider(0.5f, true));
    return p;
  }
  // A trigger zone with a tag ("DeadZone", "ReturnZone", "Scene") and a box size.
  engine::GameObject& zone(std::string_view tag, engine::vec3 at, engine::vec2 size) {
    engine::GameObject& z = tagged(tag, at);
    z.add_collider(box_collider(size, true));
    return z;
  }
  bool alive(engine::ObjectHandle h) const {
    const engine::GameObject* o = e.get(h);
    return o && !o->destroy_pending();
  }
  engine::GameObject* get(engine::ObjectHandle h) const { return e.get(h); }
  // Runs frames until game time reaches `t` seconds (from the scene's start).
  void run_until(double t) {
    while (now() + kStep * 0.5 < t) frame();
  }
};

}  // namespace testing_support
