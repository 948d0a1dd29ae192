// The weapons' real content: every template loads with its models and sounds known, instantiates,
// and a ship's worth of real shots destroys real enemies without a warning.

#include <gtest/gtest.h>
#include <toml++/toml.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/session.h"
#include "engine/core/log.h"
#include "game/play/game_manager.h"
#include "game/weapons/damage_manager.h"
#include "game/weapons/enemy_dead.h"
#include "game/weapons/weapon_launcher1.h"
#include "helpers/files.h"
#include "weapon_scene.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// The table names of every file in a content folder.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".toml") continue;
    const toml::table t = toml::parse_file(entry.path().string());
    // Only top-level keys are taken: a file holding [a] and [a.b] gives just "a".
    for (const auto& [key, value] : t) names.emplace_back(key.str());
  }
  return names;
}

class WeaponsContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path content = app::find_content_dir("");
    engine::TemplateLibrary& lib = scene.e.templates();
    // The asset names are declared before the templates load, and resolve() runs last, once the
    // whole file is in.
    lib.declare_assets("model", names_in(content / "models"));
    lib.declare_assets("sound", names_in(content / "sounds"));
    const fs::path file = content / "templates" / "weapons.toml";
    lib.load_templates_text(testing_support::read_bytes(file), file.string(), scene.e.registry());
    lib.resolve();
  }
  testing_support::WeaponScene scene;
};

TEST_F(WeaponsContentTest, EveryTemplateInstantiatesAndRunsQuietly) {
  // The capture starts after SetUp, so what loading logged is not counted here.
  engine::LogCapture log(scene.e.log());
  std::vector<std::string> names = scene.e.templates().template_names();
  // Without this floor an empty library would pass, since the loop below would have nothing to
  // instantiate.
  ASSERT_GE(names.size(), 19u);
  float x = -20.0f;
  for (const std::string& name : names) {
    scene.e.instantiate(name, engine::vec3(x, 0, 0));
    // With 19 templates the row runs from x = -20 to x = 25.
    x += 2.5f;
  }
  scene.frames(120);
  EXPECT_EQ(log.count_at_least(engine::LogLevel::warning), 0) << testing_support::all_lines(log);
}

TEST_F(WeaponsContentTest, RealShotsKillRealEnemies) {
  engine::LogCapture log(scene.e.log());
  // The score is shared by the whole program and reset_flags() leaves it alone, so it is zeroed
  // here and again at the end.
  game::run_state.score.Score = 0;
  scene.e.create_object("score").add_component<GameManager>();
  engine::GameObject& ship = scene.tagged("Player", engine::vec3(-10, 0, 0));
  auto& gun = ship.add_component<WeaponLauncher1>();
  gun.NormalGun = engine::TemplateRef{&scene.e.templates().get("W_Shot")};
  gun.Muzzle = engine::TemplateRef{&scene.e.templates().get("W_Muzzle")};
  gun.Shell = engine::TemplateRef{&scene.e.templates().get("W_Shell")};
  gun.InfinityAmmo = true;
  // Without spread the shots keep to the line y = 0 from x = -10, on which the enemies stand at x
  // = 0, 3 and 6.
  gun.Spread = 0.0f;

  std::vector<engine::ObjectHandle> enemies;
  for (int i = 0; i < 3; ++i) {
    engine::GameObject& e = scene.tagged("Enemy", engine::vec3(static_cast<float>(i) * 3.0f, 0, 0));
    e.add_collider(testing_support::circle_collider(0.8f));
    auto& hp = e.add_component<DamageManager>();
    hp.HP = 20;
    hp.Effect = engine::TemplateRef{&scene.e.templates().get("W_ExplosionLarge")};
    auto& dead = e.add_component<EnemyDead>();
    dead.has_kill1bouns = true;
    dead.Bouns_Obj = engine::TemplateRef{&scene.e.templates().get("W_Capsule")};
    // Handles are kept because a pointer would dangle once its enemy is destroyed; get() then
    // gives null.
    enemies.push_back(e.handle());
  }
  for (int i = 0; i < 300; ++i) {
    scene.frame();
    // Called on each of the 300 frames, 5 s in all, like a held trigger; the launcher's own gate
    // decides which calls fire.
    gun.Shoot();
  }
  for (engine::ObjectHandle h : enemies) EXPECT_EQ(scene.e.get(h), nullptr);
  // A kill is worth 250, so 750 in all; the exact match also fails if a death is counted twice.
  EXPECT_EQ(game::run_state.score.Score, 3 * 250);
  EXPECT_EQ(scene.count("W_Capsule"), 3);
  EXPECT_GE(scene.played("w_explosion_large"), 3);
  EXPECT_EQ(log.count_at_least(engine::LogLevel::warning), 0) << testing_support::all_lines(log);
  game::run_state.score.Score = 0;
}

}  // namespace
}  // namespace game
