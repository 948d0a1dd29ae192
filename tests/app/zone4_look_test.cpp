// Zone 4's own enemies, blocks, guns and boss as shipped: each shows a hit it survives on every part
// that draws a model; a falling ice block drops once the ship comes near and comes to rest on the
// block below it, then scrolls on with it; and the boss's shell narrows before it shatters, with
// the body shown only then.

#include <gtest/gtest.h>

#include <vector>

#include "app/session.h"
#include "engine/core/engine.h"
#include "game/levels/back_g_move.h"
#include "game/play/game_ui.h"
#include "game/player/player_controller1.h"
#include "game/state/tags.h"
#include "game/weapons/damage_manager.h"
#include "helpers/game_frame.h"
#include "helpers/temp_dir.h"

namespace {

constexpr double kStep = 1.0 / 60.0;

class Zone4LookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session = testing_support::boot_invincible_zone(data.path(), 4);
    ASSERT_TRUE(session);
  }
  void TearDown() override {
    game::run_state.ui.scense_stop = false;
    game::run_state.menu.which_zone = 1;
  }
  engine::Engine& e() { return session->engine(); }
  void drawn_parts(engine::GameObject& o, std::vector<engine::GameObject*>& out, bool root = true) {
    if (!root && o.get_component<game::DamageManager>()) return;
    if (!o.model.empty()) out.push_back(&o);
    for (engine::GameObject* c : o.children()) drawn_parts(*c, out, false);
  }
  engine::GameObject& ship() { return e().find_object_of_type<game::PlayerController1>()->game_object(); }

  testing_support::TempDir data;
  std::unique_ptr<app::Session> session;
};

TEST_F(Zone4LookTest, EveryEnemyBlockGunAndTheBossFlashesWhenHitAndNotKilled) {
  const char* const names[] = {"EnemyIce1",  "EnemyIceB1", "EnemyIceB2",  "EnemyIceB3", "EnemyIceB4", "EnemyIceB5",
                               "EnemyIceB6", "EnemyGun13", "EnemyGun13B", "EnemyGun14", "L4_Boss"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    engine::GameObject& enemy = e().instantiate(name, engine::vec3(6, 1, 0));
    e().frame(kStep);
    auto* hp = enemy.get_component<game::DamageManager>();
    ASSERT_NE(hp, nullptr);
    std::vector<engine::GameObject*> parts;
    drawn_parts(enemy, parts);
    ASSERT_FALSE(parts.empty());
    hp->HP = 1000000;
    hp->ApplyDamage(1, &ship());
    int shown = 0;
    for (const engine::GameObject* p : parts) {
      if (!p->active_in_hierarchy()) continue;
      ++shown;
      EXPECT_EQ(p->material, 1) << p->name() << " (" << p->model << ") shows no flash";
    }
    EXPECT_GT(shown, 0);
    e().destroy(enemy);
    e().frame(kStep);
  }
}

TEST_F(Zone4LookTest, AFallingBlockComesToRestOnTheColumnBelowAndScrollsOnWithIt) {
  // A column whose top stands at y 1 and a boulder high over it, as the script tags them; the ship
  // is within 16 units, so the boulder drops at once, 6 units a second.
  const game::GameTags& tags = game::GameTags::get();
  engine::GameObject& column = e().instantiate("EnemyIceB4", engine::vec3(4, -6, 0));
  column.set_tag(tags.Scene);
  engine::GameObject& boulder = e().instantiate("EnemyIceB1", engine::vec3(4, 8, 0));
  boulder.set_tag(tags.Scene);
  ship().set_position({-6, 1, 0});
  e().run_seconds(0.5, kStep);
  auto* fall = boulder.get_component<game::BackGMove>();
  ASSERT_NE(fall, nullptr);
  EXPECT_TRUE(fall->falling());
  EXPECT_LT(boulder.position().y, 8.0f - 2.5f);
  e().run_seconds(2.0, kStep);
  EXPECT_FALSE(fall->falling()) << "landed";
  // The boulder's box (3 high) rests on the column's top (y 1), give or take a frame's drop.
  EXPECT_NEAR(boulder.position().y, 1.0f + 1.5f, 0.15f);
  const float rested = boulder.position().y;
  e().run_seconds(1.0, kStep);
  EXPECT_FLOAT_EQ(boulder.position().y, rested) << "it never falls again";
  EXPECT_NEAR(boulder.position().x, column.position().x, 1e-3f) << "it scrolls on with the column";
  EXPECT_LT(column.position().x, 4.0f - 6.0f);
}

TEST_F(Zone4LookTest, TheBossShellNarrowsBeforeItShattersAndShowsTheBody) {
  engine::GameObject& boss = e().instantiate("L4_Boss", engine::vec3(21, 0, 0));
  e().frame(kStep);
  engine::GameObject* ice = boss.find_child("ice");
  engine::GameObject* body = boss.find_child("body");
  ASSERT_TRUE(ice && body);
  EXPECT_TRUE(ice->active_self());
  EXPECT_FALSE(body->active_self());
  const float wide = ice->find_child("shell")->lossy_scale().x;
  e().run_seconds(2.0, kStep);
  EXPECT_TRUE(ice->active_self());
  EXPECT_LT(ice->find_child("shell")->lossy_scale().x, wide * 0.95f) << "the shell narrows as it goes";
  e().run_seconds(1.0, kStep);
  EXPECT_FALSE(ice->active_self()) << "shed 2.9 s after it came";
  EXPECT_TRUE(body->active_self());
}

}  // namespace
