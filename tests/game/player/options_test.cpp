// The options' follow rule (aim one unit beside the target on the axis it is mostly off by, rest
// inside the box around it, ties count as vertical), their firing with the ship, and the reduced
// second controller's differences from the ship's.

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "game/player/magic_ball.h"
#include "helpers/math_asserts.h"
#include "ship_scene.h"

namespace ship_testing {
namespace {

constexpr const char* kBall = R"(
[T_Ball]
tag = "MagicBall"
[T_Ball.MagicBall]
[T_Ball.WeaponController1]
WeaponLists = ["main"]
[T_Ball.parts.main.WeaponLauncher1]
NormalGun = "T_Shot"
InfinityAmmo = true
Spread = 0.0
)";

class OptionsTest : public ShipScene {
 protected:
  void SetUp() override {
    ShipScene::SetUp();
    e.templates().load_templates_text(kBall, "ball_test.toml", e.registry());
    e.templates().resolve();
  }
  game::MagicBall& ball(vec3 at) { return *e.instantiate("T_Ball", at).get_component<game::MagicBall>(); }
};

TEST_F(OptionsTest, TheFollowRule) {
  const struct {
    const char* name;
    vec3 option, target;
    bool moves;
    vec3 aim;  // the point it eases towards, when it moves
  } cases[] = {
      {"mainly right of a lower target: aims one left of it, level with it", {3, 0.5f, 0}, {0, 0, 0}, true, {-1, 0, 0}},
      {"mainly left of a higher target: aims one right of it", {-3, 0, 0}, {0, 0.5f, 0}, true, {1, 0.5f, 0}},
      {"mainly above, right of the target: aims one below it", {0.5f, 3, 0}, {0, 0, 0}, true, {0, -1, 0}},
      {"mainly below, left of the target: aims one above it", {-0.5f, -3, 0}, {0, 0, 0}, true, {0, 1, 0}},
      {"a tie counts as vertical", {2, 2, 0}, {0, 0, 0}, true, {0, -1, 0}},
      {"within the box on the dominant axis it rests", {0.9f, 0.2f, 0}, {0, 0, 0}, false, {}},
      {"a tie inside the box rests", {0.8f, 0.8f, 0}, {0, 0, 0}, false, {}},
  };
  start_ship(vec3(-14, -7, 0));
  game::MagicBall& b = ball(vec3(0.0f));
  frame();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    b.game_object().set_position(c.option);
    const float t = 0.25f;
    EXPECT_EQ(b.follow(c.target, t), c.moves);
    const vec3 want = c.moves ? c.option + (c.aim - c.option) * t : c.option;
    EXPECT_TRUE(testing_support::near(b.game_object().position(), vec3(want.x, want.y, 0)));
  }
}

TEST_F(OptionsTest, EachFrameCoversFrameTimeTimesSmoothTimeOfTheWay) {
  Ship& s = start_ship(vec3(0, 0, 0));
  game::MagicBall& b = ball(vec3(-10, 0, 0));
  frame();  // the option starts and follows the ship, as the first option of the scene does
  const float x0 = b.game_object().position().x;
  frame();
  // 0.3 per second at 60 frames per second: 0.5 % of the way to one unit right of the ship (the ship
  // is not below the option, so the shift is +1).
  EXPECT_NEAR(b.game_object().position().x - x0, (1.0f - x0) * 0.005f, 1e-5f);
  (void)s;
}

TEST_F(OptionsTest, OptionsFireWithTheShipFromWhereTheyAre) {
  Ship& s = start_ship(vec3(-14, -7, 0));
  game::MagicBall& b = ball(vec3(5, 5, 0));
  b.smoothTime = 0.0f;  // it holds its place
  frame();
  run_for(0.5);
  EXPECT_EQ(count("T_Shot"), 0);
  s.But_Fire_Dn();
  frame();
  s.But_Fire_Up();
  int near_option = 0;
  for (engine::GameObject* o : e.objects()) {
    if (o->source_template() && o->source_template()->name == "T_Shot" &&
        glm::length(o->position() - vec3(5, 5, 0)) < 1.5f)
      ++near_option;
  }
  EXPECT_EQ(near_option, 1);
  run_for(0.5);
  const int fired = count("T_Shot");
  game::run_state.ship.is_auto_shoot = 1;
  run_for(0.5);
  EXPECT_GT(count("T_Shot"), fired + 1) << "automatic fire: the ship and the option both shoot";
}

// --- the second controller -------------------------------------------------------------------------

TEST_F(OptionsTest, TheSecondControllerKeepsItsOwnSevenSlotBar) {
  using Two = game::PlayerController2;
  start_ship(vec3(-14, -7, 0));
  engine::GameObject& o = e.create_object("second");
  Two& two = o.add_component<Two>();
  frame();
  EXPECT_TRUE(game::run_state.ship2.islaser && game::run_state.ship2.ismissile);
  EXPECT_FALSE(game::run_state.ship.islaser || game::run_state.ship.ismissile) << "the ship's flags are its own";
  two.gameui = &ui();
  for (int slot : {1, 2, 3, 4, 5, 6, 7, 1}) {
    two.Bounce_Add1();
    EXPECT_EQ(two.bounce_cnt, slot);
  }
  EXPECT_EQ(played("s_bounce"), 0) << "no sounds";

  // Speed-ups of 2 from 7, counted to six yet never refused.
  for (int n = 1; n <= 8; ++n) {
    two.bounce_cnt = 1;
    two.But_Bounces();
    EXPECT_EQ(two.bounce_cnt, 0);
  }
  EXPECT_EQ(two.speed_cnt, 6);
  EXPECT_FLOAT_EQ(two.speed_forware, 7.0f + 8 * 2.0f);
  // Options stop at three; the rest of the bar only clears.
  for (int n = 0; n < 4; ++n) {
    two.bounce_cnt = 5;
    two.But_Bounces();
  }
  EXPECT_EQ(two.magicb_cnt, 3);
  EXPECT_TRUE(option_shown(3));
  EXPECT_FALSE(option_shown(4));
  two.bounce_cnt = 3;
  two.But_Bounces();
  EXPECT_TRUE(game::run_state.ship2.isdouble && !game::run_state.ship2.islaser);
  two.bounce_cnt = 7;
  two.But_Bounces();
  EXPECT_EQ(two.bounce_cnt, 0);
  EXPECT_EQ(lit_slot(), 0);
}

TEST_F(OptionsTest, TheSecondControllerFiresOnCAndMovesOnlyFromItsStoredAxes) {
  using Two = game::PlayerController2;
  start_ship(vec3(-14, -7, 0));
  engine::GameObject& o = e.create_object("second");
  Two& two = o.add_component<Two>();
  frame();
  press(SDL_SCANCODE_C);
  EXPECT_TRUE(two.but_onfire);
  release(SDL_SCANCODE_C);
  EXPECT_FALSE(two.but_onfire);
  press(SDL_SCANCODE_LCTRL);
  EXPECT_FALSE(two.but_onfire) << "left Control is the first ship's key";
  release(SDL_SCANCODE_LCTRL);
  // The arrow keys move the joystick, which this controller never reads.
  press(SDL_SCANCODE_RIGHT);
  run_for(0.5);
  EXPECT_EQ(o.position(), vec3(0.0f));
  two.joyPostionX = 1.0f;
  frame();
  EXPECT_NEAR(o.position().x, 7.0f / 60.0f, 1e-5f) << "under a touch, its stored axis at its speed, with no limits";
  release(SDL_SCANCODE_RIGHT);
  frame();
  const float x = o.position().x;
  frame();
  EXPECT_EQ(o.position().x, x) << "no touch, no move";
}

}  // namespace
}  // namespace ship_testing
