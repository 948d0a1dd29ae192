// The ship's frame: movement only under a finger (or a key or stick, which hold a touch of their
// own), the play-area limits tested before the move, the bank it turns to, fire held by the button
// and the keys alike, and what every start of the ship puts back.

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/platform/key_store.h"
#include "helpers/math_asserts.h"
#include "ship_scene.h"

namespace ship_testing {
namespace {

constexpr float kStepF = 1.0f / 60.0f;

class PlayerController1Test : public ShipScene {};

TEST_F(PlayerController1Test, AStaleAxisWithNoFingerDownMovesNothing) {
  Ship& s = start_ship();
  s.joyPostionX = 1.0f;
  s.joyPostionY = -0.5f;
  s.MobileController();
  EXPECT_EQ(s.dx, 0.0f);
  EXPECT_EQ(s.dy, 0.0f);
  // Any finger at all (here one on the fire button) lets the axes move the ship.
  input.touch_begin(3, {1800, 900});
  s.MobileController();
  EXPECT_FLOAT_EQ(s.dx, 1.0f * e.time().delta() * 6.0f);
  EXPECT_FLOAT_EQ(s.dy, -0.5f * e.time().delta() * 6.0f);
}

TEST_F(PlayerController1Test, ArrowKeysAndWasdFlyTheShipAtItsSpeed) {
  start_ship();
  press(SDL_SCANCODE_D);
  EXPECT_NEAR(ship_object().position().x, 6.0f * kStepF, 1e-5f);
  release(SDL_SCANCODE_D);
  const vec3 stopped = ship_object().position();
  press(SDL_SCANCODE_UP);
  run_for(0.5);
  EXPECT_NEAR(ship_object().position().y - stopped.y, 6.0f * 0.5f, 6.0f * kStepF + 1e-4f);
  EXPECT_NEAR(ship_object().position().x, stopped.x, 1e-5f);
}

// Each case holds a key for a second from a place at or near an edge of the play area.
struct LimitCase {
  const char* name;
  vec3 start;
  engine::Key key;
  vec3 end;    // where the ship stands after the second
  float bank;  // the craft's bank it settles in
};

TEST_F(PlayerController1Test, TheLimitsAreTestedBeforeTheMove) {
  const float step = 6.0f * kStepF;
  const LimitCase cases[] = {
      {"pressed up above the top stays, climbing", {0, 10.2f, 0}, SDL_SCANCODE_UP, {0, 10.2f, 0}, -20.0f},
      {"just below the top takes one step past it", {0, 9.99f, 0}, SDL_SCANCODE_UP, {0, 9.99f + step, 0}, -20.0f},
      {"below the bottom stays, diving", {0, -7.6f, 0}, SDL_SCANCODE_DOWN, {0, -7.6f, 0}, -120.0f},
      {"right of the right edge stays", {13.6f, 0, 0}, SDL_SCANCODE_RIGHT, {13.6f, 0, 0}, -60.0f},
      {"left of the left edge stays", {-14.6f, 0, 0}, SDL_SCANCODE_LEFT, {-14.6f, 0, 0}, -60.0f},
      {"the edges are not symmetric: x 13.6 may still go left",
       {13.6f, 0, 0},
       SDL_SCANCODE_LEFT,
       {13.6f - 6.0f * 60 * kStepF, 0, 0},
       -60.0f},
  };
  start_ship();
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    ship_object().set_position(c.start);
    part("craft").set_rotation(engine::euler(-60, 0, -90));
    press(c.key);
    for (int i = 1; i < 60; ++i) frame();
    EXPECT_NEAR(ship_object().position().x, c.end.x, 1e-3f);
    EXPECT_NEAR(ship_object().position().y, c.end.y, 1e-3f);
    EXPECT_LT(engine::angle_between(part("craft").rotation(), engine::euler(c.bank, 0, -90)), 0.5f);
    next_input = [this, &c] { input.release_key(c.key); };
    frame();
  }
}

TEST_F(PlayerController1Test, TheCraftEasesTowardsItsBankAtSpeedRotationPerSecond) {
  start_ship();
  const engine::quat level = engine::euler(-60, 0, -90), climb = engine::euler(-20, 0, -90);
  EXPECT_LT(engine::angle_between(part("craft").rotation(), level), 1e-3f);
  press(SDL_SCANCODE_W);
  // One frame: the slerp takes speed_rotation x frame time of the way.
  EXPECT_NEAR(engine::angle_between(part("craft").rotation(), climb), 40.0f * (1.0f - 20.0f * kStepF), 0.05f);
  release(SDL_SCANCODE_W);
  run_for(1.0);
  EXPECT_LT(engine::angle_between(part("craft").rotation(), level), 0.5f) << "level again once the key is let go";
}

TEST_F(PlayerController1Test, TheFireButtonAndTheFireKeysShareOneHold) {
  Ship& s = start_ship();
  s.But_Fire_Dn();
  press(SDL_SCANCODE_LCTRL);
  EXPECT_TRUE(s.but_onfire);
  release(SDL_SCANCODE_LCTRL);
  EXPECT_FALSE(s.but_onfire) << "letting go of the key stops fire the button started";
  press(SDL_SCANCODE_SPACE);
  EXPECT_TRUE(s.but_onfire);
  s.But_Fire_Up();
  EXPECT_FALSE(s.but_onfire) << "and the button stops fire the key started";
  release(SDL_SCANCODE_SPACE);
}

TEST_F(PlayerController1Test, FireHeldOrAutomaticFiresThroughTheSelectorsGate) {
  Ship& s = start_ship();
  run_for(1.0);
  EXPECT_EQ(count("T_Shot"), 0);
  s.But_Fire_Dn();
  run_for(1.0);
  // A normal shot every two gates of 0.16 s: the first at once, then one on the frame after each
  // 0.32 s, so three in a second.
  EXPECT_EQ(count("T_Shot"), 3);
  s.But_Fire_Up();
  game::run_state.ship.is_auto_shoot = 1;
  run_for(1.0);
  EXPECT_EQ(count("T_Shot"), 6) << "automatic fire needs no button";
  EXPECT_FALSE(s.but_onfire);
}

TEST_F(PlayerController1Test, TheBarKeysSpendTheBar) {
  start_ship();
  for (engine::Key key : {SDL_SCANCODE_LALT, SDL_SCANCODE_X, SDL_SCANCODE_LSHIFT}) {
    SCOPED_TRACE(SDL_GetScancodeName(key));
    game::run_state.ship.ismissile = false;
    game::run_state.ship.bounce_cnt = Ship::kMissile;
    press(key);
    EXPECT_TRUE(game::run_state.ship.ismissile);
    EXPECT_EQ(game::run_state.ship.bounce_cnt, 0);
    release(key);
  }
}

TEST_F(PlayerController1Test, EveryStartReloadsThePowerUpsAndForcesTheThirdMissile) {
  store.set_int("bounce_cnt", 4);
  store.set_int("magicb_cnt", 3);
  store.set_int("speed_cnt", 8);
  store.set_int("ismissile", 1);
  store.set_int("isdouble", 2);  // only 1 counts as held
  store.set_int("islaser", 1);
  game::run_state.ship.missile_type = 2;
  game::run_state.ship.bounce_cnt = 6;
  Ship& s = start_ship();
  EXPECT_EQ(game::run_state.ship.bounce_cnt, 4);
  EXPECT_EQ(game::run_state.ship.magicb_cnt, 3);
  EXPECT_EQ(game::run_state.ship.speed_cnt, 8);
  EXPECT_TRUE(game::run_state.ship.ismissile);
  EXPECT_FALSE(game::run_state.ship.isdouble);
  EXPECT_TRUE(game::run_state.ship.islaser);
  EXPECT_EQ(game::run_state.ship.missile_type, 3);
  EXPECT_EQ(lit_slot(), 4);
  EXPECT_EQ(caption(1), "SPEEDUP") << "shown at every start, even with every speed-up taken";
  EXPECT_EQ(caption(2), "");
  EXPECT_EQ(caption(3), "DOUBLE");
  EXPECT_EQ(caption(4), "");
  EXPECT_EQ(caption(5), "OPTION") << "three options leave room for a fourth";
  EXPECT_EQ(caption(6), "SHIELD");
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(option_shown(n), n <= 3) << n;
  EXPECT_FALSE(part("halo").active_self());
  EXPECT_FALSE(part("bubble").active_self());
  EXPECT_FALSE(s.unbeatable || s.is_shield || s.just_dead);

  // Four options blank the OPTION caption; a new start forces the missile again.
  store.set_int("magicb_cnt", 4);
  game::run_state.ship.missile_type = 1;
  s.Initial_Player();
  EXPECT_EQ(caption(5), "");
  EXPECT_TRUE(option_shown(4));
  EXPECT_EQ(game::run_state.ship.missile_type, 3);
}

}  // namespace
}  // namespace ship_testing
