#pragma once
// A headless scene for the boss tests: the weapon scene's engine, services and templates from text,
// with every template instantiation recorded with its game time (the bosses' shots among them).

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/weapons/weapon_scene.h"

namespace testing_support {

struct BossScene : WeaponScene {
  std::vector<std::pair<std::string, double>> spawns;

  BossScene() {
    e.on_spawn = [this](const engine::GameObject&, const engine::Template& t) { spawns.emplace_back(t.name, now()); };
  }
  std::vector<double> times_of(std::string_view templ) const {
    std::vector<double> out;
    for (const auto& [name, t] : spawns) {
      if (name == templ) out.push_back(t);
    }
    return out;
  }
  // Frames until game time `until`, calling `each` after every frame.
  void run_to(double until, const std::function<void()>& each = {}) {
    while (now() < until - 1e-9) {
      frame();
      if (each) each();
    }
  }
};

}  // namespace testing_support
