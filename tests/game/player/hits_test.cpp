// Hits: what kills the ship and what it ignores, one life per hit however many contacts, what a death
// keeps and clears, the option lost from zone 3 on, and the respawn where the ship died with five
// seconds of invulnerability.

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/platform/key_store.h"
#include "game/state/launch.h"
#include "ship_scene.h"

namespace ship_testing {
namespace {

class HitsTest : public ShipScene {
 protected:
  // A contact in the next frame with something tagged `tag` right on the ship.
  void touch(const std::string& tag) { thing(tag, ship_object().position()); }
};

TEST_F(HitsTest, EverythingButCapsulesOptionsAndOwnShotsKillsAtOnce) {
  const struct {
    const char* tag;
    bool kills;
  } cases[] = {{"Bounce", false},     {"MagicBall", false}, {"Bullet", false}, {"Enemy", true},
               {"EnemyBullet", true}, {"Scene", true},      {"Stone", true},   {"", true}};
  Ship& s = start_ship(vec3(2, 3, 0));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    const int lives = ui().play_life;
    engine::GameObject& other = thing(c.tag, ship_object().position());
    frame();
    EXPECT_EQ(!ship_object().active_self(), c.kills);
    EXPECT_EQ(ui().play_life, lives - (c.kills ? 1 : 0));
    e.destroy(other);
    if (c.kills) {
      // Back in play for the next case, without waiting for the dialogs.
      s.Release_HitAgain();
      ship_object().set_active(true);
    }
    frame();
  }
}

TEST_F(HitsTest, TwoContactsInOneFrameCostOneLife) {
  start_ship(vec3(2, 3, 0));
  touch("Enemy");
  touch("EnemyBullet");
  frame();
  EXPECT_EQ(ui().play_life, 4);
  EXPECT_TRUE(capture_has("player life=4"));
  EXPECT_FALSE(capture_has("player life=3"));
}

TEST_F(HitsTest, ADeathExplodesWhereTheShipWasAndWritesWhatItKeeps) {
  Ship& s = start_ship(vec3(2, 3, 0));
  game::run_state.ship.bounce_cnt = 5;
  game::run_state.ship.magicb_cnt = 2;
  game::run_state.ship.speed_cnt = 3;
  game::run_state.ship.isdouble = game::run_state.ship.ismissile = true;
  s.speed_forware = 10.5f;
  touch("Enemy");
  const double hit = e.time().time() + 1.0 / 60.0;
  frame();
  EXPECT_FALSE(ship_object().active_self());
  ASSERT_EQ(count("T_Boom"), 1);
  for (engine::GameObject* o : e.objects())
    if (o->source_template() && o->source_template()->name == "T_Boom") {
      EXPECT_EQ(o->position(), vec3(2, 3, 0));
    }
  EXPECT_EQ(store.get_int("bounce_cnt", -1), 5);
  EXPECT_EQ(store.get_int("magicb_cnt", -1), 2);
  EXPECT_EQ(store.get_int("speed_cnt", -1), 0);
  EXPECT_EQ(store.get_int("isdouble", -1), 0);
  EXPECT_EQ(store.get_int("ismissile", -1), 0);
  EXPECT_TRUE(s.just_dead);
  run_until(hit + 1.45);
  EXPECT_TRUE(s.just_dead);
  run_until(hit + 1.55);
  EXPECT_FALSE(s.just_dead);

  // The continue offer opens at 2 s; "OK" brings the ship back where it died.
  run_until(hit + 2.1);
  ASSERT_EQ(ui().Mode, game::GameUI::kContinue);
  s.Player_ReBurn();
  ui().Mode = game::GameUI::kPlaying;
  e.time().set_time_scale(1.0f);
  frame();
  EXPECT_TRUE(ship_object().active_self());
  EXPECT_EQ(ship_object().position(), vec3(2, 3, 0));
  EXPECT_FLOAT_EQ(s.speed_forware, 10.5f) << "the speed it had, although speed_cnt starts again";
  EXPECT_EQ(game::run_state.ship.speed_cnt, 0);
  EXPECT_FALSE(game::run_state.ship.isdouble || game::run_state.ship.ismissile || game::run_state.ship.islaser);
  EXPECT_EQ(game::run_state.ship.bounce_cnt, 5);
  EXPECT_EQ(lit_slot(), 5);
  EXPECT_TRUE(option_shown(1) && option_shown(2) && !option_shown(3));
  EXPECT_TRUE(s.unbeatable);
  EXPECT_TRUE(part("halo").active_self());
}

TEST_F(HitsTest, FromZoneThreeADeathWithFourOptionsCostsOne) {
  const struct { int zone, options, left; } cases[] = {{1, 4, 4}, {2, 4, 4}, {3, 4, 3}, {7, 4, 3}, {3, 3, 3}};
  Ship& s = start_ship(vec3(2, 3, 0));
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "zone " << c.zone << " with " << c.options);
    game::run_state.menu.which_zone = c.zone;
    game::run_state.ship.magicb_cnt = c.options;
    s.Player_Hit("Enemy");
    EXPECT_EQ(game::run_state.ship.magicb_cnt, c.left);
    EXPECT_EQ(store.get_int("magicb_cnt", -1), c.left) << "the store gets what is left";
    s.Release_HitAgain();
    ship_object().set_active(true);
  }
}

TEST_F(HitsTest, InvulnerabilityLastsFiveSecondsFromTheFirstRelease) {
  Ship& s = start_ship(vec3(2, 3, 0));
  const double t0 = e.time().time();
  s.Player_ReBurn();
  run_until(t0 + 3.0);
  s.Boss_already_dead();  // a boss falls 3 s into the respawn
  touch("Enemy");
  run_until(t0 + 4.9);
  EXPECT_TRUE(ship_object().active_self()) << "hits pass through";
  EXPECT_TRUE(s.unbeatable);
  run_until(t0 + 5.05);
  EXPECT_FALSE(s.unbeatable) << "the respawn's release ends it, the boss's later one notwithstanding";
  EXPECT_FALSE(part("halo").active_self());
  // The enemy still sits on the ship, but only a new contact hits.
  touch("Enemy");
  frame();
  EXPECT_FALSE(ship_object().active_self());
}

TEST_F(HitsTest, TheShieldLetsTheShipFlyThroughForSixteenSeconds) {
  Ship& s = start_ship(vec3(0, 0, 0));
  game::run_state.ship.bounce_cnt = Ship::kShield;
  s.But_Bounces();
  const double t0 = e.time().time();
  for (int i = 0; i < 15; ++i) {
    touch("EnemyBullet");
    run_for(1.0);
  }
  EXPECT_TRUE(ship_object().active_self());
  EXPECT_EQ(ui().play_life, 5);
  run_until(t0 + 16.1);
  touch("EnemyBullet");
  frame();
  EXPECT_FALSE(ship_object().active_self());
}

TEST_F(HitsTest, AnInvincibleRunIgnoresEveryHit) {
  game::Launch launch;
  launch.invincible = true;
  e.set_service(&launch);
  start_ship(vec3(2, 3, 0));
  touch("Enemy");
  frame();
  EXPECT_TRUE(ship_object().active_self());
  EXPECT_EQ(ui().play_life, 5);
  e.set_service<game::Launch>(nullptr);
}

TEST_F(HitsTest, FireLetGoWhileTheShipWasLostIsNotHeldAfterTheRespawn) {
  Ship& s = start_ship(vec3(2, 3, 0));
  press(SDL_SCANCODE_SPACE);
  ASSERT_TRUE(s.but_onfire);
  s.Player_Hit("Enemy");
  release(SDL_SCANCODE_SPACE);  // the hidden ship never sees this
  s.Player_ReBurn();
  EXPECT_FALSE(s.but_onfire);
  // Still held through the loss, it keeps firing.
  press(SDL_SCANCODE_LCTRL);
  s.Release_HitAgain();
  s.Release_Unbeatable();
  s.Player_Hit("Enemy");
  s.Player_ReBurn();
  EXPECT_TRUE(s.but_onfire);
  release(SDL_SCANCODE_LCTRL);
}

}  // namespace
}  // namespace ship_testing
