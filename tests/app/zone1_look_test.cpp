// Zone 1's look as shipped: every enemy and the boss shows a hit it survives, every part of its body
// that carries a model turning to its flash colours (a serpent flashes from head to tail, not its
// head alone); and a big explosion shakes the picture while a small one barely moves it.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "app/session.h"
#include "engine/render/camera.h"
#include "engine/render/model.h"
#include "game/menu/menu_start.h"
#include "game/play/game_ui.h"
#include "game/weapons/damage_manager.h"
#include "helpers/game_frame.h"
#include "helpers/temp_dir.h"

namespace {

constexpr double kStep = 1.0 / 60.0;

class Zone1LookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session = testing_support::boot_invincible_zone(data.path(), 1);
    ASSERT_TRUE(session);
  }
  void TearDown() override { game::run_state.ui.scense_stop = false; }
  engine::Engine& e() { return session->engine(); }

  // The parts under a hit-point holder that draw a model, down to the next holder.
  void drawn_parts(engine::GameObject& o, std::vector<engine::GameObject*>& out, bool root = true) {
    if (!root && o.get_component<game::DamageManager>()) return;
    if (!o.model.empty()) out.push_back(&o);
    for (engine::GameObject* c : o.children()) drawn_parts(*c, out, false);
  }

  testing_support::TempDir data;
  std::unique_ptr<app::Session> session;
};

TEST_F(Zone1LookTest, EveryEnemyAndTheBossFlashesAllOverWhenHitAndNotKilled) {
  const char* const enemies[] = {"Enemy1",     "Enemy15",      "Enemy16",       "Enemy21",      "Enemy22",
                                 "Enemy23",    "Enemy24",      "Enemy3",        "Enemy41",      "Enemy42",
                                 "Dragon1",    "Dragon2",      "Dragon3",       "Dragon4",      "WallSand",
                                 "EnemyGun11", "EnemyGun12",   "EnemyGun21",    "EnemyGun22",   "EnemyCatcus1",
                                 "EnemyCatcus1B", "EnemyCatcus2", "L1_Boss"};
  for (const char* name : enemies) {
    SCOPED_TRACE(name);
    engine::GameObject& enemy = e().instantiate(name, engine::vec3(0, 1, 0));
    e().frame(kStep);
    int holders = 0;
    for (game::DamageManager* hp : enemy.get_components_in_children<game::DamageManager>(true)) {
      ++holders;
      std::vector<engine::GameObject*> parts;
      drawn_parts(hp->game_object(), parts);
      ASSERT_FALSE(parts.empty()) << hp->game_object().name() << " has nothing to show a hit on";
      hp->HP = 1000000;
      hp->ApplyDamage(1, nullptr);
      for (const engine::GameObject* p : parts) {
        if (!p->active_in_hierarchy()) continue;
        EXPECT_EQ(p->material, 1) << p->name() << " (" << p->model << ") shows no flash";
      }
    }
    EXPECT_GT(holders, 0);
    e().destroy(enemy);
    e().frame(kStep);
  }
}

TEST_F(Zone1LookTest, BigExplosionsShakeThePictureAndSmallOnesBarely) {
  engine::Camera* camera = engine::Camera::current(e());
  ASSERT_NE(camera, nullptr);
  const auto strongest = [&](const char* blast) {
    e().run_seconds(1.0, kStep);  // any shake before dies out
    e().instantiate(blast, engine::vec3(0, 0, 0));
    float most = 0.0f;
    for (int i = 0; i < 20; ++i) {
      e().frame(kStep);
      most = std::max({most, std::abs(camera->shake_offset().x), std::abs(camera->shake_offset().y)});
    }
    return most;
  };
  const float small = strongest("W_ExplosionSmall"), large = strongest("W_ExplosionLarge");
  EXPECT_LT(small, 0.06f) << "a small blast must not jolt the aim";
  EXPECT_GT(large, 0.1f);
  EXPECT_GT(large, 3.0f * small);
}

}  // namespace
