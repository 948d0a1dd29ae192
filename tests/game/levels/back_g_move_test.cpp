// The scrolling background piece: its scroll in its own axes, the ground's halt and what keeps going
// through it, the fall when the ship comes within 16 units and the landing on scenery, and removal
// when the contact with the removal zone ends.

#include "game/levels/back_g_move.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/core/engine.h"
#include "engine/platform/engine_behaviours.h"
#include "game/play/game_ui.h"
#include "game/register.h"
#include "helpers/math_asserts.h"

namespace {

using engine::vec3;
using game::BackGMove;
using testing_support::near;

constexpr double kStep = 1.0 / 60.0;

constexpr const char* kTemplates = R"(
[Piece]
tag = "Scene"
colliders = [{ box = [2, 2] }]
[Piece.parts.wheel]
[Piece.BackGMove]
RoObj = "wheel"

[Ground]
tag = "Scene"
colliders = [{ box = [40, 1] }]

[Zone]
tag = "DeadZone"
colliders = [{ box = [1, 40], trigger = true }]

[Ship]
tag = "Player"
)";

class BackGMoveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::register_engine_behaviours(e.registry());
    game::register_behaviours(e.registry());
    e.templates().load_templates_text(kTemplates, "back_test.toml", e.registry());
    e.templates().resolve();
    game::run_state.ui.scense_stop = false;
  }
  void TearDown() override { game::run_state.ui.scense_stop = false; }

  BackGMove& piece(const vec3& at, const engine::quat& rotation = engine::quat(1, 0, 0, 0)) {
    return *e.instantiate("Piece", at, rotation).get_component<BackGMove>();
  }
  void run(double seconds) {
    const double end = e.time().time() + seconds;
    while (e.time().time() + 1e-6 < end) e.frame(kStep);
  }
  engine::Engine e;
};

TEST_F(BackGMoveTest, ScrollsAlongItsOwnXAxis) {
  struct Case {
    const char* what;
    float turn;  // degrees about z
    bool reverse;
    float dx;  // per second, in the world
  };
  const Case cases[] = {
      {"upright", 0, false, -6.5f},
      {"upright, reversed", 0, true, 6.5f},
      {"half-turned, as a ceiling tile is laid", 180, false, 6.5f},
      {"half-turned and reversed", 180, true, -6.5f},
  };
  e.frame(kStep);  // the first frame has no time in it
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BackGMove& p = piece({0, 10, 0}, engine::euler(0, 0, c.turn));
    p.reverse_flg = c.reverse;
    run(1.0);
    EXPECT_TRUE(near(p.game_object().position(), {c.dx, 10, 0}, 1e-3f));
    e.destroy(p.game_object());
  }
}

TEST_F(BackGMoveTest, HaltsWithTheGroundUnlessItNeverStopsAndKeepsSpinning) {
  e.frame(kStep);
  BackGMove& halted = piece({0, 0, 0});
  halted.is_rotation = true;
  halted.speed_rotation = 90;
  BackGMove& runner = piece({0, 5, 0});
  runner.never_stop = true;
  runner.Speed = 2;
  game::run_state.ui.scense_stop = true;
  run(1.0);
  EXPECT_TRUE(near(halted.game_object().position(), {0, 0, 0}));
  EXPECT_TRUE(near(runner.game_object().position(), {-2, 5, 0}, 1e-3f));
  EXPECT_TRUE(testing_support::same_rotation(halted.RoObj.object->local_rotation(), engine::euler(90, 0, 0), 1e-5f))
      << "the part turns about its own x axis";
}

TEST_F(BackGMoveTest, FallsOnlyWhenTheShipIsNearerThanSixteen) {
  struct Case {
    const char* what;
    std::optional<vec3> ship;
    vec3 at;
    bool falls;
  };
  const Case cases[] = {
      {"16.0 away", vec3(0), {16, 0, 0}, false},
      {"15.9 away", vec3(0), {15.9f, 0, 0}, true},
      {"15.9 away in depth", vec3(3, 4, 0), {3, 4, 15.9f}, true},
      {"no ship: from the origin, 16.0", std::nullopt, {0, 16, 0}, false},
      {"no ship: from the origin, 15.9", std::nullopt, {0, 15.9f, 0}, true},
  };
  e.frame(kStep);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::GameObject* ship = c.ship ? &e.instantiate("Ship", *c.ship) : nullptr;
    BackGMove& p = piece(c.at);
    p.Speed = 0;
    p.is_falldown = true;
    e.frame(kStep);
    EXPECT_EQ(p.falling(), c.falls);
    EXPECT_TRUE(near(p.game_object().position(), c.at)) << "the fall starts the frame after";
    run(0.5);
    EXPECT_TRUE(near(p.game_object().position(), c.at - vec3(0, c.falls ? 3.0f : 0.0f, 0), 1e-3f));
    e.destroy(p.game_object());
    if (ship) e.destroy(*ship);
    e.frame(kStep);
  }
}

TEST_F(BackGMoveTest, AFallEndsOnTheNextSceneryItTouchesAndTheGroundStillScrolls) {
  // The piece starts on one ledge while the ship is far: that contact stops nothing. Once the ship
  // comes near it falls through the ledge and lands on the ground below.
  e.instantiate("Ground", {0, 0, 0});
  e.instantiate("Ground", {0, -6, 0});
  engine::GameObject& ship = e.instantiate("Ship", {100, 0, 0});
  BackGMove& p = piece({0, 1, 0});
  p.Speed = 0;
  p.is_falldown = true;
  run(0.5);
  EXPECT_FALSE(p.falling());
  EXPECT_TRUE(near(p.game_object().position(), {0, 1, 0}));
  ship.set_position({0, 8, 0});
  run(2.0);
  EXPECT_FALSE(p.falling());
  EXPECT_FALSE(p.is_falldown) << "landed for good";
  const float y = p.game_object().position().y;
  EXPECT_NEAR(y, -4.5f, 0.15f) << "resting on the lower ground (top at -5.5, the piece 2 high)";
  p.Speed = 6.5f;
  run(1.0);
  EXPECT_TRUE(near(p.game_object().position(), {-6.5f, y, 0}, 1e-3f));
}

TEST_F(BackGMoveTest, GoesWhenItLeavesTheRemovalZoneNotWhenItEnters) {
  e.instantiate("Zone", {-10, 0, 0});
  BackGMove& p = piece({-8, 0, 0});
  const engine::ObjectHandle h = p.game_object().handle();
  p.Speed = 1;
  run(1.5);  // its left edge has reached the zone
  ASSERT_NE(e.get(h), nullptr);
  EXPECT_FALSE(e.get(h)->destroy_pending());
  run(1.5);  // through the zone, its right edge still in it
  ASSERT_NE(e.get(h), nullptr);
  run(1.5);  // its right edge has left the zone at x -10.5
  EXPECT_EQ(e.get(h), nullptr);
}

}  // namespace
