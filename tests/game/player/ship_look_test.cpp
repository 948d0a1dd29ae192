// The ship in the real game scene: its on-screen buttons reach it, and as the scene draws it the
// craft's bank shows, the shield and the invulnerability halo light up round it, the explosion fills
// the place it was lost, and a shown option is drawn. Pictures are checked by counting pixels in a
// box round the ship; with ZONEFALL_RENDER_PNG set to a folder they are kept there.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "app/session.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/ui.h"
#include "engine/render/ui_renderer.h"
#include "game/menu/menu_start.h"
#include "game/play/game_ui.h"
#include "game/player/player_controller1.h"
#include "helpers/game_frame.h"
#include "helpers/temp_dir.h"

namespace {
namespace fs = std::filesystem;
using Ship = game::PlayerController1;
using engine::vec3;

class ShipLookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::run_state.menu.which_zone = 1;
    app::Options o = testing_support::headless_options(data.path());
    o.scene = "snake1";
    session = std::make_unique<app::Session>(o);
    std::ostringstream err;
    ASSERT_LT(session->boot(err), 0) << err.str();
    session->presentation().start_headless(engine::Screen::fit(1280, 720));
    session->engine().frame(1.0 / 60.0);
    ship = session->engine().find_object_of_type<Ship>();
    ASSERT_NE(ship, nullptr);
  }
  void TearDown() override {
    game::run_state.ship.bounce_cnt = game::run_state.ship.magicb_cnt = game::run_state.ship.speed_cnt = 0;
    game::run_state.ship.isdouble = game::run_state.ship.islaser = game::run_state.ship.ismissile = false;
  }

  // The frame as the run draws it, kept as `png` when asked.
  std::vector<uint32_t> draw(const std::string& png) { return testing_support::draw_frame(*session, png); }
  // A box of `half` world units each way round a world point, in view pixels.
  engine::Rect box_round(vec3 at, float half) {
    const engine::Camera* camera = engine::Camera::current(session->engine());
    const int h = session->presentation().screen().height;
    const vec3 a = camera->world_to_screen(at - vec3(half, half, 0)),
               b = camera->world_to_screen(at + vec3(half, half, 0));
    return {a.x, static_cast<float>(h) - b.y, b.x - a.x, b.y - a.y};
  }
  // Pixels in `r` brighter than the night sky, and pixels that differ between two pictures.
  int lit(const std::vector<uint32_t>& px, const engine::Rect& r, bool blue_only = false, bool red_only = false) {
    const int w = session->presentation().screen().width;
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
        const uint32_t c = px[static_cast<size_t>(y * w + x)];
        const int red = (c >> 16) & 0xff, green = (c >> 8) & 0xff, blue = c & 0xff;
        if (blue_only)
          n += blue > red + 40 && blue > 90 ? 1 : 0;
        else if (red_only)
          n += red > blue + 60 && red > 120 ? 1 : 0;
        else
          n += red + green + blue > 150 ? 1 : 0;
      }
    return n;
  }
  int differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const engine::Rect& r) {
    const int w = session->presentation().screen().width;
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
        n += a[static_cast<size_t>(y * w + x)] != b[static_cast<size_t>(y * w + x)] ? 1 : 0;
    return n;
  }
  engine::GameObject& part(const char* name) { return *ship->game_object().find_child(name); }

  testing_support::TempDir data;
  std::unique_ptr<app::Session> session;
  Ship* ship = nullptr;
};

TEST_F(ShipLookTest, TheCraftBanksVisiblyAndTheShieldsLightUp) {
  const vec3 at = ship->game_object().position();
  const engine::Rect near = box_round(at, 2.5f);
  const auto level = draw("ship_level.png");
  EXPECT_GT(lit(level, near), 300) << "the ship is drawn where it stands";

  part("craft").set_rotation(engine::euler(Ship::kBankClimb, 0, -90));
  const auto climbing = draw("ship_climbing.png");
  EXPECT_GT(differing(level, climbing, near), 150) << "the climbing bank changes the ship's outline";
  part("craft").set_rotation(engine::euler(Ship::kBankDive, 0, -90));
  const auto diving = draw("ship_diving.png");
  EXPECT_GT(differing(level, diving, near), 150);
  part("craft").set_rotation(engine::euler(Ship::kBankLevel, 0, -90));

  game::run_state.ship.bounce_cnt = Ship::kShield;
  ship->But_Bounces();
  const auto shielded = draw("ship_shield.png");
  EXPECT_GT(lit(shielded, near, true), lit(level, near, true) + 400) << "a blue bubble round the ship";
  ship->Release_Shield();
  int breaks = 0;
  for (const engine::GameObject* o : session->engine().objects())
    if (!o->parent() && o->source_template() && o->source_template()->name == "Player_ShieldBreak") ++breaks;
  EXPECT_EQ(breaks, 1) << "the shield bursts as it runs out";

  ship->Boss_already_dead();
  const auto halo = draw("ship_unbeatable.png");
  EXPECT_GT(differing(level, halo, near), 400) << "the gold halo";
}

// Each screenshot draws into a picture made for it, which may take the address of the last one; the
// glows (the shield is all glows) must show in every one, not only the first.
TEST_F(ShipLookTest, TheShieldShowsInEveryFreshPicture) {
  // Saving each picture, as a screenshot run does, is what lets the next one reuse the address.
  testing_support::TempDir pictures;
  const char* kept = std::getenv("ZONEFALL_RENDER_PNG");
  const std::string was = kept ? kept : "";
  setenv("ZONEFALL_RENDER_PNG", pictures.path().c_str(), 1);
  const engine::Rect near = box_round(ship->game_object().position(), 2.5f);
  const int bare = lit(draw("ship_bare.png"), near, true);
  game::run_state.ship.bounce_cnt = Ship::kShield;
  ship->But_Bounces();
  for (int i = 0; i < 3; ++i) EXPECT_GT(lit(draw("ship_shield_" + std::to_string(i) + ".png"), near, true), bare + 400) << "picture " << i;
  ship->Release_Shield();
  if (kept) setenv("ZONEFALL_RENDER_PNG", was.c_str(), 1);
  else unsetenv("ZONEFALL_RENDER_PNG");
}

TEST_F(ShipLookTest, AnOptionShowsAsAnOrbAndTheLostShipAsAFireball) {
  session->engine().find_object_of_type<game::GameUI>()->Enable_MagicBall(1);
  session->engine().run_frames(2, 1.0 / 60.0);
  engine::GameObject* option = nullptr;
  for (engine::GameObject* o : session->engine().objects())
    if (o->name() == "MagicBall1") option = o;
  ASSERT_NE(option, nullptr);
  const auto with_option = draw("ship_option.png");
  EXPECT_GT(lit(with_option, box_round(option->position(), 0.4f), false, true), 60) << "the option's red orb";

  const vec3 at = ship->game_object().position();
  ship->Player_Hit("Enemy");
  session->engine().run_frames(8, 1.0 / 60.0);
  const auto boom = draw("ship_explosion.png");
  EXPECT_GT(lit(boom, box_round(at, 3.0f)), 800) << "a fireball where the ship was";
}

TEST_F(ShipLookTest, TheHullBlinksWhileInvulnerableAndShowsAfterwards) {
  engine::GameObject& hull = part("craft/roll/hull");
  ship->Player_ReBurn();
  int hidden = 0, shown = 0;
  for (int i = 0; i < 60; ++i) {
    session->engine().frame(1.0 / 60.0);
    (hull.renderer_enabled ? shown : hidden) += 1;
  }
  EXPECT_GT(hidden, 15);
  EXPECT_GT(shown, 15);
  // However the blink stood when the invulnerability ended, the hull is left showing.
  while (ship->unbeatable) session->engine().frame(1.0 / 60.0);
  EXPECT_TRUE(hull.renderer_enabled);
  session->engine().run_frames(10, 1.0 / 60.0);
  EXPECT_TRUE(hull.renderer_enabled);
}

TEST_F(ShipLookTest, TheFireAndPowerButtonsPressTheShip) {
  engine::Engine& e = session->engine();
  engine::Presentation& p = session->presentation();
  const auto centre_of = [&](const char* name) {
    for (engine::GameObject* o : e.objects()) {
      if (o->name() != name) continue;
      const engine::Rect r = o->get_component<engine::UiButton>()->rect(p.screen());
      return engine::vec2(r.x + r.width / 2, r.y + r.height / 2);
    }
    ADD_FAILURE() << "no button " << name;
    return engine::vec2(0.0f);
  };
  const engine::vec2 fire = centre_of("FireRight"), power = centre_of("BarButton");
  p.feed_input = [&](engine::Input& in) { in.touch_begin(1, fire); };
  e.frame(1.0 / 60.0);
  p.feed_input = nullptr;
  e.frame(1.0 / 60.0);
  EXPECT_TRUE(ship->but_onfire) << "held while the finger stays";
  p.feed_input = [&](engine::Input& in) { in.touch_end(1, fire); };
  e.frame(1.0 / 60.0);
  EXPECT_FALSE(ship->but_onfire);

  game::run_state.ship.bounce_cnt = Ship::kMissile;
  p.feed_input = [&](engine::Input& in) { in.touch_begin(2, power); };
  e.frame(1.0 / 60.0);
  p.feed_input = [&](engine::Input& in) { in.touch_end(2, power); };
  e.frame(1.0 / 60.0);
  p.feed_input = nullptr;
  EXPECT_TRUE(game::run_state.ship.ismissile);
  EXPECT_EQ(game::run_state.ship.bounce_cnt, 0);

  // Tapped while the ship is lost, the buttons do nothing, and say nothing about it.
  engine::LogCapture capture(e.log());
  ship->Player_Hit("Enemy");
  game::run_state.ship.bounce_cnt = Ship::kOption;
  for (const engine::vec2 at : {fire, power}) {
    p.feed_input = [&](engine::Input& in) { in.touch_begin(3, at); };
    e.frame(1.0 / 60.0);
    p.feed_input = [&](engine::Input& in) { in.touch_end(3, at); };
    e.frame(1.0 / 60.0);
  }
  p.feed_input = nullptr;
  EXPECT_FALSE(ship->but_onfire);
  EXPECT_EQ(game::run_state.ship.bounce_cnt, Ship::kOption) << "a lost ship spends nothing";
  EXPECT_EQ(game::run_state.ship.magicb_cnt, 0);
  // A thumb kept on FIRE through the respawn fires once the ship is back.
  p.feed_input = [&](engine::Input& in) { in.touch_begin(4, fire); };
  e.frame(1.0 / 60.0);
  p.feed_input = nullptr;
  ship->Player_ReBurn();
  e.frame(1.0 / 60.0);
  EXPECT_TRUE(ship->but_onfire);
  p.feed_input = [&](engine::Input& in) { in.touch_end(4, fire); };
  e.frame(1.0 / 60.0);
  p.feed_input = nullptr;
  EXPECT_FALSE(ship->but_onfire);
  EXPECT_EQ(capture.count_at_least(engine::LogLevel::warning), 0);
}

TEST_F(ShipLookTest, FourOptionsRestApartAndClearOfTheShip) {
  engine::Engine& e = session->engine();
  engine::GameObject& body = ship->game_object();
  ship->Bounce_AddAll();
  // A minute of zone 1 with the ship sitting still: its enemies would shoot it down, and the clock
  // would stand still under the continue offer.
  ship->unbeatable = true;
  std::vector<engine::GameObject*> options;
  for (const char* name : {"MagicBall1", "MagicBall2", "MagicBall3", "MagicBall4"}) options.push_back(e.find(name));
  for (engine::GameObject* o : options) ASSERT_NE(o, nullptr);
  // The hull is 1.9 long and an orb 0.6 across: resting nearer than this, they would sit on it.
  const auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    for (size_t i = 0; i < options.size(); ++i) {
      const vec3 d = options[i]->position() - body.position();
      EXPECT_TRUE(std::fabs(d.x) > 1.4f || std::fabs(d.y) > 0.7f) << "option " << i + 1 << " on the ship";
      for (size_t j = 0; j < i; ++j)
        EXPECT_GT(glm::length(options[i]->position() - options[j]->position()), 0.8f)
            << "options " << j + 1 << " and " << i + 1 << " on one another";
    }
  };
  e.run_seconds(10.0, 1.0 / 60.0);
  check("in line behind the ship");
  body.set_position(body.position() + vec3(1, 4, 0));
  e.run_seconds(30.0, 1.0 / 60.0);
  check("after a climb");
  body.set_position(body.position() + vec3(0, -7, 0));
  e.run_seconds(30.0, 1.0 / 60.0);
  check("after a dive");
}

}  // namespace
