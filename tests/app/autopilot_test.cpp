// The autopilot in the real game scene: given targets with hit points and capsules, it flies, fires,
// collects the capsules (and those the kills drop) and spends the bar, all through the joystick and
// buttons, and the log shows each of these.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/session.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/render/camera.h"
#include "game/levels/level_scripts.h"
#include "game/menu/menu_start.h"
#include "game/play/game_manager.h"
#include "game/play/game_ui.h"
#include "game/player/player_controller1.h"
#include "game/state/launch.h"
#include "game/weapons/damage_manager.h"
#include "game/weapons/enemy_dead.h"
#include "helpers/game_frame.h"
#include "helpers/temp_dir.h"

namespace {

using engine::vec3;
using Ship = game::PlayerController1;

class AutopilotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app::Options o = testing_support::headless_options(data.path());
    o.scene = "snake1";
    o.zone = 1;
    o.pilot = "auto";
    o.invincible = true;  // a soak run: no dialog may stop it
    o.trace = {"spawns"};
    session = std::make_unique<app::Session>(o);
    capture = std::make_unique<engine::LogCapture>(session->engine().log());
    std::ostringstream err;
    ASSERT_LT(session->boot(err), 0) << err.str();
    // Input polled each frame as the headless run does it.
    session->presentation().start_headless(engine::Screen::fit(1280, 720));
    e().frame(1.0 / 60.0);
    // The zone's own waves and tiles stay out of it: each test sets out what the autopilot meets.
    if (auto* script = e().find_object_of_type<game::Level1>()) script->cancel_all();
  }
  void TearDown() override {
    game::run_state.menu.which_zone = 1;
    game::run_state.menu.play_zone = 1;
    game::run_state.ship.bounce_cnt = game::run_state.ship.magicb_cnt = game::run_state.ship.speed_cnt = 0;
    game::run_state.ship.isdouble = game::run_state.ship.islaser = game::run_state.ship.ismissile = false;
    game::run_state.score.Score = 0;
  }
  engine::Engine& e() { return session->engine(); }

  // A target that stands still and takes a few shots, dropping a capsule when it dies.
  engine::ObjectHandle target(vec3 at) {
    engine::GameObject& o = e().create_object("Target");
    o.set_tag("Enemy");
    o.set_position(at);
    engine::ColliderDesc c;
    c.radius = 0.8f;
    c.trigger = true;
    o.add_collider(c);
    auto& hp = o.add_component<game::DamageManager>();
    hp.HP = 30;
    hp.Effect = engine::TemplateRef{&e().templates().get("W_ExplosionSmall")};
    auto& dead = o.add_component<game::EnemyDead>();
    dead.has_kill1bouns = true;
    dead.Bouns_Obj = engine::TemplateRef{&e().templates().get("W_Capsule")};
    return o.handle();
  }
  int lines_with(const std::string& text) const {
    int n = 0;
    for (const engine::LogEntry& l : capture->entries()) n += l.message.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

  testing_support::TempDir data;
  std::unique_ptr<app::Session> session;
  std::unique_ptr<engine::LogCapture> capture;
};

TEST_F(AutopilotTest, FliesFiresCollectsCapsulesAndSpendsTheBar) {
  std::vector<engine::ObjectHandle> targets{target({6, 5, 0}), target({9, -4, 0}), target({11, 1, 0})};
  e().instantiate("W_Capsule", vec3(2, 3, 0));
  e().instantiate("W_Capsule", vec3(6, -2, 0));
  e().run_seconds(40.0, 1.0 / 60.0);

  EXPECT_EQ(lines_with("autopilot on"), 1);
  int flew = 0;
  for (const engine::LogEntry& l : capture->entries()) {
    const size_t at = l.message.find(", flew ");
    if (l.message.rfind("autopilot: ship at", 0) == 0 && at != std::string::npos &&
        std::stod(l.message.substr(at + 7)) > 0.5)
      ++flew;
  }
  EXPECT_GE(flew, 2) << "it moved in more than one stretch";
  EXPECT_GT(lines_with("spawn W_Shot "), 10) << "it fired";
  for (engine::ObjectHandle t : targets) EXPECT_EQ(e().get(t), nullptr) << "every target lined up and shot down";
  EXPECT_GE(lines_with("capsule: bar at"), 4) << "the two placed capsules and most of the three dropped";
  EXPECT_GE(lines_with("power-up: "), 2) << "the bar was spent";
  EXPECT_EQ(capture->count_at_least(engine::LogLevel::warning), 0);
  if (HasFailure() || std::getenv("ZONEFALL_SHOW_LOG")) {
    for (const std::string& l : capture->lines()) std::printf("%s\n", l.c_str());
  }
}

TEST_F(AutopilotTest, WhatLiesBeyondThePictureIsNeitherChasedNorShot) {
  // Level with the ship but past the right edge of the view, and in view but well above it.
  const engine::ObjectHandle unseen = target({25, 1, 0}), seen = target({10, 6, 0});
  for (int s = 0; s < 20 && e().get(seen); ++s) e().run_seconds(1.0, 1.0 / 60.0);
  EXPECT_EQ(e().get(seen), nullptr) << "the one in view lined up and shot down";
  e().run_seconds(1.0, 1.0 / 60.0);  // the last shots fly out
  const int shots = lines_with("spawn W_Shot ");
  e().run_seconds(5.0, 1.0 / 60.0);
  EXPECT_EQ(lines_with("spawn W_Shot "), shots) << "nothing in view, nothing to fire at";
  EXPECT_NE(e().get(unseen), nullptr) << "never lined up with";
}

TEST_F(AutopilotTest, AShakingCameraShowsItNothingTheStillPictureHides) {
  // A shake is looks only: it comes from the visual random stream, and a pilot who read it would let
  // a spark or a puff of smoke change the run. A target just past the right edge stays unseen while
  // the camera shakes hard enough to bring it into the shaken picture now and then.
  engine::Camera* camera = engine::Camera::current(e());
  ASSERT_NE(camera, nullptr);
  const engine::CameraView still = camera->steady_view(engine::Screen::fit(1280, 720));
  const vec3 eye = camera->game_object().position();
  const engine::ObjectHandle unseen = target({eye.x + still.half_width + 0.6f, eye.y, 0.0f});
  camera->shake(2.5f, 1000.0f);
  e().run_seconds(4.0, 1.0 / 60.0);
  EXPECT_NE(camera->shake_offset(), engine::vec2(0.0f));
  EXPECT_EQ(lines_with("spawn W_Shot "), 0) << "it fired at what only the shake showed";
  EXPECT_NE(e().get(unseen), nullptr);
}

TEST_F(AutopilotTest, WithInvincibilityItBeatsZoneOnesBoss) {
  // Zone 1's boss where its zone script puts it, with its hit points cut to keep the test short.
  engine::GameObject& boss = e().instantiate("L1_Boss", vec3(25, 0, 0));
  boss.set_tag("Enemy");
  boss.get_component<game::DamageManager>()->HP = 600;
  const engine::ObjectHandle handle = boss.handle();
  for (int s = 0; s < 90 && e().get(handle); ++s) e().run_seconds(1.0, 1.0 / 60.0);
  EXPECT_EQ(e().get(handle), nullptr) << "shot down within 90 s";
  EXPECT_EQ(game::run_state.menu.which_zone, 2) << "the zone ended with the boss";
  EXPECT_EQ(capture->count_at_least(engine::LogLevel::warning), 0);
}

TEST_F(AutopilotTest, AWideRockComingAlongItsLineIsFlownRoundByItsEdgesNotItsMiddle) {
  // A floating rock as wide as zone 1's, drifting left through the ship's line: its middle stays far
  // from the ship until its near end is already on it, so only its box and its motion give warning.
  e().service<game::Launch>()->invincible = false;
  Ship* ship = e().find_object_of_type<Ship>();
  ASSERT_NE(ship, nullptr);
  const vec3 start = ship->game_object().position();
  engine::GameObject& rock = e().create_object("Rock");
  rock.set_tag("Scene");
  engine::ColliderDesc c;
  c.shape = engine::ShapeKind::box;
  c.size = {13.0f, 2.6f};
  rock.add_collider(c);
  int frame = 0;
  for (; frame < 420 && ship->game_object().active_self(); ++frame) {
    rock.set_position({14.0f - 5.0f * static_cast<float>(frame) / 60.0f, start.y, 0.0f});
    e().frame(1.0 / 60.0);
  }
  EXPECT_EQ(frame, 420) << "lost to the rock after " << frame << " frames";
  EXPECT_EQ(lines_with("player life="), 0);
}

TEST_F(AutopilotTest, ALostShipIsBroughtBackThroughTheContinueOffer) {
  e().service<game::Launch>()->invincible = false;
  Ship* ship = e().find_object_of_type<Ship>();
  ASSERT_NE(ship, nullptr);
  engine::GameObject& rock = e().create_object("Rock");
  rock.set_tag("Stone");
  rock.set_position(ship->game_object().position());
  engine::ColliderDesc c;
  c.radius = 1.0f;
  rock.add_collider(c);
  e().run_frames(3, 1.0 / 60.0);
  ASSERT_FALSE(ship->game_object().active_self());
  e().destroy(rock);
  // The offer opens 2 s after the loss and holds the game until "OK" is pressed on it.
  for (int i = 0; i < 400 && !ship->game_object().active_self(); ++i) e().frame(1.0 / 60.0);
  EXPECT_TRUE(ship->game_object().active_self());
  EXPECT_TRUE(ship->unbeatable);
  EXPECT_EQ(e().find_object_of_type<game::GameUI>()->Mode, game::GameUI::kPlaying);
  EXPECT_EQ(lines_with("player life=4"), 1);
  EXPECT_EQ(lines_with("autopilot: ship lost at"), 1);
  EXPECT_EQ(lines_with(" to Rock (Stone)"), 1) << "it names what the ship was lost to";
  EXPECT_EQ(capture->count_at_least(engine::LogLevel::warning), 0);
}

}  // namespace
