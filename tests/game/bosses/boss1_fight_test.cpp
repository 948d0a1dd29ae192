// Zone 1's boss against the real ship's guns in the game scene: what each weapon takes off it a
// second, and how long the fight lasts for a ship with the power-ups a player has by then.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "app/session.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "game/bosses/boss1_move.h"
#include "game/menu/menu_start.h"
#include "game/play/game_manager.h"
#include "game/play/game_ui.h"
#include "game/player/player_controller1.h"
#include "game/weapons/damage_base.h"
#include "game/weapons/damage_manager.h"
#include "helpers/game_frame.h"
#include "helpers/temp_dir.h"

namespace {

using engine::vec3;
using Ship = game::PlayerController1;

constexpr double kStep = 1.0 / 60.0;

class Boss1FightTest : public ::testing::Test {
 protected:
  // Zone 1's boss phase; the boss comes 2 s in at (25, 0, 0).
  void boot(const std::string& pilot) {
    app::Options o = testing_support::headless_options(data.path());
    o.scene = "snake1";
    o.zone = 1;
    o.phase = 4;
    o.invincible = true;
    o.pilot = pilot;
    session = std::make_unique<app::Session>(o);
    capture = std::make_unique<engine::LogCapture>(session->engine().log());
    std::ostringstream err;
    ASSERT_LT(session->boot(err), 0) << err.str();
    session->presentation().start_headless(engine::Screen::fit(1280, 720));
    e().run_seconds(2.1, kStep);
    for (engine::GameObject* each : e().objects()) {
      if (each->source_template() && each->source_template()->name == "L1_Boss" && !each->parent())
        boss = each->handle();
    }
    ASSERT_NE(e().get(boss), nullptr);
    ship = e().find_object_of_type<Ship>();
    ASSERT_NE(ship, nullptr);
  }
  void TearDown() override {
    game::run_state.ship.isdouble = game::run_state.ship.islaser = game::run_state.ship.ismissile = false;
    game::run_state.ship.speed_cnt = game::run_state.ship.bounce_cnt = game::run_state.ship.magicb_cnt = 0;
    game::run_state.score.Score = 0;
    game::run_state.menu.which_zone = game::run_state.menu.play_zone = 1;
  }
  engine::Engine& e() { return session->engine(); }
  int boss_hp() { return e().get(boss)->get_component<game::DamageManager>()->HP; }

  testing_support::TempDir data;
  std::unique_ptr<app::Session> session;
  std::unique_ptr<engine::LogCapture> capture;
  engine::ObjectHandle boss;
  Ship* ship = nullptr;
};

TEST_F(Boss1FightTest, EachGunTakesOffTheBossWhatItsShotsCarry) {
  // The boss held still in the middle of the view, the bare ship level with it, fire held: each
  // weapon for 12 s. A shot that reaches the boss counts once, whatever it passes through.
  boot("idle");
  engine::GameObject& b = *e().get(boss);
  b.get_component<game::Boss1Move>()->set_enabled(false);
  b.set_position({6, 0, 0});
  ship->game_object().set_position({-8, 0, 0});
  ship->but_onfire = true;
  struct Case {
    const char* shot;  // the projectile template
    bool laser;
    int laser_type;
    double every;  // seconds between shots: two fire-rate periods, to the next whole frame
  };
  const Case cases[] = {
      {"W_Shot", false, 1, 20 * kStep}, {"W_Laser1", true, 1, 22 * kStep}, {"W_Laser4", true, 4, 22 * kStep}};
  double main_gun_rate = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shot);
    engine::GameObject& probe = e().instantiate(c.shot, vec3(0, -40, 0));
    const int per_shot = probe.get_component<game::DamageBase>()->Damage;
    e().destroy(probe);
    game::run_state.ship.islaser = c.laser;
    game::run_state.ship.laser_type = c.laser_type;
    e().run_seconds(2.0, kStep);  // the last weapon's shots land, this one's reach the boss
    const int before = boss_hp();
    e().run_seconds(12.0, kStep);
    const double rate = (before - boss_hp()) / 12.0;
    EXPECT_NEAR(rate, per_shot / c.every, 0.1 * per_shot / c.every) << "each shot hurts it once";
    if (c.laser) {
      EXPECT_GT(rate, 1.2 * main_gun_rate) << "the laser outguns the shot it replaces";
    } else {
      main_gun_rate = rate;
    }
  }
  game::run_state.ship.laser_type = 1;
  EXPECT_EQ(capture->count_at_least(engine::LogLevel::warning), 0);
}

TEST_F(Boss1FightTest, AShipWithTheUsualPowerUpsBeatsItInAboutAMinute) {
  // What the autopilot holds by the boss on most runs: two speed-ups, missiles, the laser and two
  // options. It flies the fight itself; the ship cannot be lost, so only its guns decide the time.
  boot("auto");
  game::run_state.ship.speed_cnt = 2;
  ship->speed_forware = 9.0f;
  game::run_state.ship.ismissile = game::run_state.ship.islaser = true;
  game::run_state.ship.magicb_cnt = 2;
  auto* ui = e().find_object_of_type<game::GameUI>();
  ASSERT_NE(ui, nullptr);
  ui->Enable_MagicBall(1);
  ui->Enable_MagicBall(2);
  double took = 0;
  while (e().get(boss) && took < 120) {
    e().frame(kStep);
    took += kStep;
  }
  EXPECT_EQ(e().get(boss), nullptr) << "still fighting after 2 minutes";
  EXPECT_GT(took, 40.0) << "a climax, not a walkover";
  EXPECT_LT(took, 80.0);
  EXPECT_EQ(game::run_state.menu.which_zone, 2) << "its death ended the zone";
}

}  // namespace
