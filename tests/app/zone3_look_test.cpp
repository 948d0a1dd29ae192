// Zone 3's look as shipped: every enemy, flame, sun and the fire bird shows a hit it survives, every
// part of its body that carries a model turning to its flash colours; the shots of the zone, its own
// bolts and the shared enemies' bullets in its colours, burn blue against the warm fire; and the
// sky over it glows from dark red above to orange at the horizon.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/session.h"
#include "engine/platform/window.h"
#include "engine/render/model.h"
#include "game/weapons/damage_manager.h"
#include "helpers/game_frame.h"
#include "helpers/temp_dir.h"

namespace {

constexpr double kStep = 1.0 / 60.0;

class Zone3LookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session = testing_support::boot_invincible_zone(data.path(), 3);
    ASSERT_TRUE(session);
  }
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

TEST_F(Zone3LookTest, EveryEnemyFlameSunAndTheBossFlashesAllOverWhenHitAndNotKilled) {
  const char* const enemies[] = {"Enemy61",       "EnemyFire1",    "EnemyFire2",    "EnemyFDragon1", "EnemyFDragon2",
                                 "EnemyFDragon3", "EnemyFDragon4", "EnemyFDragon5", "EnemyFDragon6", "Fire1",
                                 "Fire2",         "Fire3",         "Sun",           "L3_Boss"};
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
    EXPECT_EQ(holders, 1);
    e().destroy(enemy);
    e().frame(kStep);
  }
}

TEST_F(Zone3LookTest, ShotsBurnBlueAgainstTheFire) {
  const auto* models = e().service<engine::ModelLibrary>();
  ASSERT_NE(models, nullptr);
  // Every colour of a shot that is not white-hot is blue rather than red.
  for (const char* shot : {"z3_bolt", "z3_breath", "w_enemy_bullet", "enemy_shell"}) {
    SCOPED_TRACE(shot);
    const engine::Model* m = models->find(shot);
    ASSERT_NE(m, nullptr);
    for (const engine::Color& c : m->materials[0]) {
      if (c.r > 0.9f && c.g > 0.9f && c.b > 0.9f) continue;
      EXPECT_GT(c.b, c.r + 0.3f);
    }
  }
}

TEST(Zone3Screenshot, TheSkyGlowsFromDarkRedAboveToOrangeAtTheHorizon) {
  testing_support::TempDir dir;
  const std::string png = dir.path() + "/fire.png";
  const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + std::string(ZONEFALL_BINARY) +
                          " --headless --zone 3 --invincible --screenshot " + png + " --at 20" + " --data-dir " +
                          dir.path() + " --config-dir " + dir.path() + " --log /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  engine::Picture picture;
  std::string why;
  ASSERT_TRUE(engine::load_picture(png, picture, why)) << why;
  ASSERT_EQ(picture.width, 1280);
  // Mean colour of a band of the view, between the HUD rows.
  const auto band = [&](int y0, int y1, double& r, double& g, double& b) {
    r = g = b = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = 300; x < 980; x += 2) {
        const uint32_t p = picture.at(x, y);
        r += (p >> 16) & 0xff;
        g += (p >> 8) & 0xff;
        b += p & 0xff;
        ++n;
      }
    }
    r /= n;
    g /= n;
    b /= n;
  };
  double r0, g0, b0, r1, g1, b1;
  band(100, 160, r0, g0, b0);  // high in the sky
  band(340, 400, r1, g1, b1);  // low, above the far volcanoes
  EXPECT_GT(r0, b0 + 10) << "a red sky, not space";
  EXPECT_LT(r0, 70) << "dark overhead";
  EXPECT_GT(r1, r0 + 25) << "brighter toward the horizon";
  EXPECT_GT(g1, b1 + 5) << "orange there";
}

}  // namespace
