// Zone 1's boss in the real game scene: it draws as a large craft with its wing tilted, and its
// destruction ends the zone: a blast and a shake, the run saved, and the game scene reloaded into
// zone 2 with the power-ups and the score carried over.

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "app/session.h"
#include "engine/core/screen.h"
#include "engine/platform/key_store.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/ui.h"
#include "engine/render/ui_renderer.h"
#include "game/bosses/boss1_move.h"
#include "game/levels/level_scripts.h"
#include "game/menu/menu_start.h"
#include "game/play/game_manager.h"
#include "game/play/game_ui.h"
#include "game/player/player_controller1.h"
#include "game/weapons/damage_manager.h"
#include "helpers/game_frame.h"
#include "helpers/temp_dir.h"

namespace {
namespace fs = std::filesystem;
using engine::vec3;
using Ship = game::PlayerController1;

constexpr double kStep = 1.0 / 60.0;

class Boss1DefeatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app::Options o = testing_support::headless_options(data.path());
    o.zone = 1;
    o.phase = 4;
    o.scene = "snake1";
    session = std::make_unique<app::Session>(o);
    capture = std::make_unique<engine::LogCapture>(session->engine().log());
    std::ostringstream err;
    ASSERT_LT(session->boot(err), 0) << err.str();
    // The zone script brings the boss in 2 s into phase 4, at (25, 0, 0).
    run(2.1);
    for (engine::GameObject* each : engine().objects()) {
      if (each->source_template() && each->source_template()->name == "L1_Boss" && !each->parent()) boss = each;
    }
    ASSERT_NE(boss, nullptr);
    ASSERT_EQ(boss->tag().name(), "Enemy");
  }
  void TearDown() override {
    // Class-level state outlives the scene; leave it as a fresh program has it.
    game::run_state.ship.isdouble = game::run_state.ship.ismissile = false;
    game::run_state.ship.speed_cnt = game::run_state.ship.bounce_cnt = game::run_state.ship.magicb_cnt = 0;
    game::run_state.score.Score = 0;
    game::run_state.menu.which_zone = game::run_state.menu.play_zone = 1;
  }

  engine::Engine& engine() { return session->engine(); }
  void run(double seconds) { engine().run_seconds(seconds, kStep); }
  int count_of(const std::string& templ) {
    int n = 0;
    for (engine::GameObject* o : engine().objects()) {
      const engine::Template* t = o->source_template();
      n += t && t->name == templ && !(o->parent() && o->parent()->source_template() == t);
    }
    return n;
  }
  // The frame as the run draws it, offscreen; kept as `png` under $ZONEFALL_RENDER_PNG when set.
  std::vector<uint32_t> draw(const std::string& png) { return testing_support::draw_frame(*session, png); }

  testing_support::TempDir data;
  std::unique_ptr<app::Session> session;
  std::unique_ptr<engine::LogCapture> capture;
  engine::GameObject* boss = nullptr;
};

TEST_F(Boss1DefeatTest, DrawsLargeWithItsWingTilted) {
  run(8.0);  // entered, and tilting in its first step 2
  const vec3 at = boss->position();
  ASSERT_NEAR(at.x, 11.0f, 0.05f);
  const auto px = draw("boss1.png");
  engine::Presentation& p = session->presentation();
  const engine::Camera* camera = engine::Camera::current(engine());
  ASSERT_NE(camera, nullptr);
  const engine::CameraView view = camera->view(p.screen());
  // Count the pixels over the boss's box that differ from the sky well away from it.
  const vec3 low = view.world_to_screen(at + vec3(-5, -2.5f, 0)), high = view.world_to_screen(at + vec3(5, 2.5f, 0));
  const int width = p.screen().width, height = p.screen().height;
  const auto pixel = [&](int x, int y) { return px[static_cast<size_t>((height - 1 - y) * width + x)] & 0xffffffu; };
  const uint32_t sky = pixel(width / 2, height / 2);
  int drawn = 0, total = 0;
  std::set<uint32_t> colours;
  for (int y = static_cast<int>(low.y); y < static_cast<int>(high.y); ++y) {
    for (int x = static_cast<int>(low.x); x < static_cast<int>(high.x); ++x) {
      ++total;
      const uint32_t c = pixel(x, y);
      drawn += c != sky;
      colours.insert(c);
    }
  }
  EXPECT_GT(drawn, total / 2) << "the boss fills most of its box";
  EXPECT_GT(colours.size(), 30u) << "shaded faces and glows, not a flat blot";
  EXPECT_EQ(capture->count_at_least(engine::LogLevel::warning), 0);
}

TEST_F(Boss1DefeatTest, DestroyedBossReloadsTheGameSceneIntoZoneTwoWithPowerUpsAndScoreSaved) {
  run(10.0);
  // The ship's state at the kill: some power-ups and a score of its own.
  game::run_state.ship.isdouble = true;
  game::run_state.ship.ismissile = true;
  game::run_state.ship.speed_cnt = 2;
  game::run_state.ship.bounce_cnt = 3;
  game::run_state.ship.magicb_cnt = 1;
  auto* keeper = engine().find_object_of_type<game::GameManager>();
  ASSERT_NE(keeper, nullptr);
  keeper->AddScore(4200);
  auto* pc = engine().find_object_of_type<Ship>();
  ASSERT_NE(pc, nullptr);
  engine::GameObject& ship = pc->game_object();

  auto* hp = boss->get_component<game::DamageManager>();
  ASSERT_GT(hp->HP, 3000) << "a fight of about a minute";
  hp->ApplyDamage(10, &ship);
  EXPECT_EQ(boss->material, 1) << "a hit flashes the hull";
  EXPECT_EQ(boss->find_child("craft")->material, 1) << "and the wing";
  hp->ApplyDamage(hp->HP, &ship);
  engine().frame(kStep);
  EXPECT_EQ(count_of("L1_Boss"), 0);
  EXPECT_EQ(count_of("L1_BossBlast"), 1);
  run(0.5);
  EXPECT_GE(count_of("W_ExplosionLarge"), 3) << "a string of explosions";
  EXPECT_NE(engine::Camera::current(engine())->shake_offset(), engine::vec2(0.0f));

  engine::KeyStore& store = engine().store();
  EXPECT_EQ(store.get_int("which_zone", 0), 2);
  EXPECT_EQ(store.get_int("play_zone", 0), 2);
  EXPECT_EQ(store.get_int("score", 0), 14200);
  EXPECT_EQ(store.get_int("isdouble", 0), 1);
  EXPECT_EQ(store.get_int("ismissile", 0), 1);
  EXPECT_EQ(store.get_int("speed_cnt", 0), 2);
  EXPECT_EQ(store.get_int("bounce_cnt", 0), 3);
  EXPECT_EQ(store.get_int("magicb_cnt", 0), 1);

  run(3.0);  // the reload falls due 3 s after the death
  auto* ui = engine().find_object_of_type<game::GameUI>();
  ASSERT_NE(ui, nullptr);
  EXPECT_NE(&ui->game_object(), nullptr);
  EXPECT_EQ(count_of("L1_BossBlast"), 0) << "a new scene";
  EXPECT_TRUE(ui->game_object().get_component<game::Level2>()->enabled());
  EXPECT_FALSE(ui->game_object().get_component<game::Level1>()->enabled());
  EXPECT_EQ(game::run_state.score.Score, 14200) << "the score carried into zone 2";
  EXPECT_EQ(capture->count_at_least(engine::LogLevel::warning), 0);
}

}  // namespace
