// The typed flyer, the dasher and zigzag diver, the bouncer, the stationary shooter and the egg:
// their paths and timings, when they fire, and how they end.

#include "game/enemies/typed_movers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "enemy_scene.h"
#include "game/play/game_manager.h"
#include "game/weapons/damage_manager.h"
#include "helpers/math_asserts.h"

namespace game {
namespace {

using engine::vec3;
using testing_support::near;
using testing_support::same_rotation;

// Every shooter fires "Shot" from one launcher that lets a shot out in every frame it is asked to,
// so the shots' times are the frames of its fire requests.
constexpr const char* kTemplates = R"(
[Shot]
[Boom]
[Capsule]
[Chick]

[M6]
colliders = [{ circle = 0.5, trigger = true }]
[M6.parts.craft]
[M6.parts.gun.WeaponLauncherEnemy]
NormalGun = "Shot"
InfinityAmmo = true
FireRate = 0.0
[M6.WeaponControllerEnemy]
WeaponLists = ["gun"]
[M6.EnemyMove6]
craft = "craft"

[M6Hull]
tag = "Enemy"
[M6Hull.DamageManager]
HP = 10
Effect = "Boom"
[M6Hull.EnemyDead]
ScoreAdd = 500
has_kill1bouns = true
Bouns_Obj = "Capsule"
[M6Hull.EnemyMove6]

[M7]
body = { kinematic = true }
[M7.parts.craft]
[M7.parts.gun.WeaponLauncherEnemy]
NormalGun = "Shot"
InfinityAmmo = true
FireRate = 0.0
[M7.WeaponControllerEnemy]
WeaponLists = ["gun"]
[M7.EnemyMove7]
craft = "craft"

[M7Bare]
[M7Bare.EnemyMove7]

[M8]
colliders = [{ circle = 0.5, trigger = true }]
[M8.parts.craft]
[M8.EnemyMove8]
craft = "craft"

[M9]
[M9.parts.gun.WeaponLauncherEnemy]
NormalGun = "Shot"
InfinityAmmo = true
FireRate = 0.0
[M9.WeaponControllerEnemy]
WeaponLists = ["gun"]
[M9.EnemyMove9]

[Egg]
[Egg.parts.shell]
[Egg.EnemyMove10]
craft = "shell"
SubE1_Obj = "Chick"

[EggBare]
[EggBare.EnemyMove10]
SubE1_Obj = "Chick"
)";

// Shared fixture: every test builds its enemies from kTemplates in one scene, steps that scene
// frame by frame, and reads firing back from the recorded shot times. The hook is installed in
// SetUp, before any test can spawn something.
class TypedMoversTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s.load(kTemplates);
    // Matches on the template name, so explosions, capsules and chicks made in the same scene do
    // not count as shots.
    s.e.on_spawn = [this](const engine::GameObject&, const engine::Template& t) {
      if (t.name == "Shot") shots.push_back(s.now());
    };
  }
  // The first frame after spawning starts the enemy; its clock runs from that moment.
  template <class B>
  B& make(const char* templ, vec3 at) {
    // The component pointer is dereferenced unchecked, so the template must carry a B. Fields such
    // as e_type that a test sets on the returned reference count from the start, because the enemy
    // does not start until the next frame.
    return *s.spawn(templ, at).get_component<B>();
  }
  // Looks the object up afresh through its handle and dereferences the result, so call it only
  // while the object is alive.
  vec3 at(engine::ObjectHandle h) const { return s.get(h)->position(); }
  // Returns -1 when nothing was fired, which cannot be mistaken for a recorded time.
  double first_shot() const { return shots.empty() ? -1.0 : shots.front(); }
  // Runs to `t` and reports the lowest and highest y the object passed through.
  std::pair<float, float> y_range_until(engine::ObjectHandle h, double t) {
    // The starting height belongs to the range too, so a call that runs no frame returns the
    // current y twice.
    float lo = at(h).y, hi = at(h).y;
    // The half step absorbs rounding in the accumulated clock. If 300 frames add up to 4.9999999
    // instead of 5.0, the loop still stops there and does not run a 301st frame.
    while (s.now() + testing_support::kStep * 0.5 < t) {
      s.frame();
      lo = std::min(lo, at(h).y);
      hi = std::max(hi, at(h).y);
    }
    return {lo, hi};
  }

  testing_support::EnemyScene s;
  std::vector<double> shots;
};

constexpr float kFrameStep = static_cast<float>(testing_support::kStep);

// --- EnemyMove6 ------------------------------------------------------------------------------------

struct Move6Case {
  const char* name;
  int e_type;
  vec3 after_one_second;  // displacement
  double lifetime;
  // Seconds since the scene began; any negative value selects the check that no shot came during
  // the whole lifetime.
  double first_shot;  // -1: never fires
};
// GoogleTest shows a case by its name, as the test is named, not as raw bytes.
void PrintTo(const Move6Case& c, std::ostream* os) { *os << c.name; }

class Move6Types : public TypedMoversTest, public ::testing::WithParamInterface<Move6Case> {};

// One table row drives the path, the spin, the lifetime and the firing. The start at x 20 leaves
// the hovering type room: after one second at 4 units per second it is at x 16, still well right
// of the x 7 where it stops.
TEST_P(Move6Types, PathLifetimeAndFiringByType) {
  const Move6Case& c = GetParam();
  EnemyMove6& m = make<EnemyMove6>("M6", vec3(20, 0, 0));
  m.e_type = c.e_type;
  const engine::ObjectHandle h = m.object().handle();
  engine::GameObject* craft = m.object().find_child("craft");
  s.run_until(1.0);
  EXPECT_TRUE(near(at(h), vec3(20, 0, 0) + c.after_one_second, 1e-3f));
  // The craft part turns 80 degrees about z in the first second for every row, including the
  // unknown type that does not move.
  EXPECT_TRUE(same_rotation(craft->local_rotation(), engine::angle_axis(80, vec3(0, 0, 1)), 1e-5f));
  // The lifetime is bracketed by 0.05 s on each side, about three frames, so the exact frame of
  // removal is left open.
  s.run_until(c.lifetime - 0.05);
  EXPECT_TRUE(s.alive(h));
  s.run_until(c.lifetime + 0.05);
  EXPECT_FALSE(s.alive(h));
  if (c.first_shot < 0) {
    EXPECT_TRUE(shots.empty());
  } else {
    // The tolerance is slightly more than one frame of about 0.0167 s, so a shot one frame early
    // or late still passes but two frames off does not.
    EXPECT_NEAR(first_shot(), c.first_shot, 0.02);
  }
}

// Type 61 has no hit points here, so its self-destruction at 8 s finds nothing to hurt and it
// lives out its 50 s.
INSTANTIATE_TEST_SUITE_P(Table, Move6Types,
                         ::testing::Values(Move6Case{"Hoverer", 61, vec3(-4, 0, 0), 50.0, 5.0 + testing_support::kStep},
                                           Move6Case{"Straight", 62, vec3(-16, 0, 0), 10.0, -1},
                                           Move6Case{"Climbing", 63, vec3(-16, 8, 0), 10.0, -1},
                                           Move6Case{"Diving", 64, vec3(-16, -8, 0), 10.0, -1},
                                           Move6Case{"Unknown", 65, vec3(0, 0, 0), 50.0, -1}),
                         [](const ::testing::TestParamInfo<Move6Case>& p) { return std::string(p.param.name); });

// From x 12 at 4 units per second the first enemy needs 1.25 s to reach x 7, so it is already
// hovering at 3 s. The second starts left of x 7, so the stop condition holds from the outset.
TEST_F(TypedMoversTest, Move6HoversOnceAtXSevenAndNeverMovesWhenMadeLeftOfIt) {
  const engine::ObjectHandle in = make<EnemyMove6>("M6", vec3(12, 1, 0)).object().handle();
  const engine::ObjectHandle left = make<EnemyMove6>("M6", vec3(5, 1, 0)).object().handle();
  s.run_until(3.0);
  EXPECT_LE(at(in).x, 7.0f);
  // The stop is noticed only after a frame's move, so it may overshoot x 7 by less than one
  // frame's travel, about 0.067.
  EXPECT_GT(at(in).x, 7.0f - 4.0f * kFrameStep);
  const float hover_x = at(in).x;
  s.run_until(6.0);
  // Exact equality is intended: a hovering enemy must not drift even by rounding.
  EXPECT_EQ(at(in).x, hover_x);
  EXPECT_EQ(at(left), vec3(5, 1, 0));
}

// Self-destruction goes through DamageManager as 1000 points of damage. The weak hull with 10 HP
// dies with its explosion and bonus but adds none of its 500 points, while the hull with 1500 HP
// survives.
TEST_F(TypedMoversTest, Move6DiesThroughItsHitPointsAtEightSecondsWithoutScoreUnlessItHasMoreThan1000) {
  s.e.create_object("score").add_component<GameManager>();
  // run_state is global and outlives the scene, so the score is zeroed here and again at the end
  // of the test.
  game::run_state.score.Score = 0;
  s.player(vec3(-10, 0, 0));
  const engine::ObjectHandle weak = make<EnemyMove6>("M6Hull", vec3(5, 2, 0)).object().handle();
  EnemyMove6& strong = make<EnemyMove6>("M6Hull", vec3(5, -2, 0));
  // Replaces the template's 10 HP before the first frame, long before the damage arrives at 8 s.
  strong.object().get_component<DamageManager>()->HP = 1500;
  const engine::ObjectHandle tough = strong.object().handle();
  s.run_until(7.95);
  ASSERT_TRUE(s.alive(weak));
  EXPECT_EQ(at(weak), vec3(5, 2, 0));
  EXPECT_EQ(s.count("Boom"), 0);
  s.run_until(8.05);
  EXPECT_FALSE(s.alive(weak));
  EXPECT_EQ(game::run_state.score.Score, 0);
  // Exactly one explosion shows that only the weak hull died.
  EXPECT_EQ(s.count("Boom"), 1);
  // This must stop the test on failure, because the next line reads the first element of the list.
  ASSERT_EQ(s.count("Capsule"), 1);
  EXPECT_EQ(s.made_from("Capsule")[0]->position(), vec3(5, 2, 0));
  ASSERT_TRUE(s.alive(tough));
  // 1500 less 1000 leaves 500.
  EXPECT_EQ(s.get(tough)->get_component<DamageManager>()->HP, 500);
  game::run_state.score.Score = 0;
}

// --- EnemyMove7 ------------------------------------------------------------------------------------

TEST_F(TypedMoversTest, Move7DoesNothingWithoutARigidBody) {
  // A ship is present, so a missing target cannot be the reason the two enemies stay still; M7Bare
  // differs from M7 in having no body.
  s.player(vec3(0, 0, 0));
  EnemyMove7& dasher = make<EnemyMove7>("M7Bare", vec3(10, 3, 0));
  EnemyMove7& diver = make<EnemyMove7>("M7Bare", vec3(10, -3, 0));
  diver.e_type = 2;
  s.run_until(2.0);
  EXPECT_EQ(dasher.object().position(), vec3(10, 3, 0));
  EXPECT_EQ(diver.object().position(), vec3(10, -3, 0));
}

// The dash runs at 7 units per second along a direction fixed at its start. That start is about
// 22.4 from the ship, so after 2 s and 14 units it is still short of the spot it aimed at.
TEST_F(TypedMoversTest, Move7DashesAtWhereTheShipWasAndStaysPutWhenMadeOnIt) {
  engine::GameObject& ship = s.player(vec3(0, -5, 0));
  const engine::ObjectHandle dash = make<EnemyMove7>("M7", vec3(20, 5, 0)).object().handle();
  // Only 5e-6 from the ship, the offset is too short to give a usable direction, so the enemy must
  // stay exactly where it was made instead of moving along a meaningless normalised vector.
  const engine::ObjectHandle still = make<EnemyMove7>("M7", vec3(5e-6f, -5, 0)).object().handle();
  // Ship minus start: (0, -5) less (20, 5) gives (-20, -10).
  const vec3 aim = glm::normalize(vec3(-20, -10, 0));
  s.run_until(1.0);
  EXPECT_TRUE(near(at(dash), vec3(20, 5, 0) + aim * 7.0f, 1e-3f));
  ship.set_position(vec3(0, 8, 0));  // the dash was aimed once and does not follow
  s.run_until(2.0);
  EXPECT_TRUE(near(at(dash), vec3(20, 5, 0) + aim * 14.0f, 1e-3f));
  EXPECT_EQ(at(still), vec3(5e-6f, -5, 0));
}

struct Move7FireCase {
  const char* name;
  // Compared with x 20 to choose which condition is the later one and therefore decides the first
  // shot.
  float start_x;
};
void PrintTo(const Move7FireCase& c, std::ostream* os) { *os << c.name; }

class Move7Fire : public TypedMoversTest, public ::testing::WithParamInterface<Move7FireCase> {};

// Firing needs both the 2 or 3 s mark and x below 20: from x 60 the dash reaches x 20 at 40/7 s,
// long after the mark; from x 10 the mark alone decides.
TEST_P(Move7Fire, FiresLeftOfXTwentyOnceItsWholeSecondMarkHasPassed) {
  // The ship is far away at the same height, so the dash runs straight left and x falls by 7 each
  // second. Even from x 10 it is only at -46 after 8 s and has not reached the ship.
  s.player(vec3(-100, 0, 0));
  make<EnemyMove7>("M7", vec3(GetParam().start_x, 0, 0));
  s.run_until(8.0);
  ASSERT_FALSE(shots.empty());
  const double t = first_shot();
  if (GetParam().start_x > 20.0f) {
    EXPECT_GT(t, (GetParam().start_x - 20.0f) / 7.0f);
    EXPECT_LT(t, (GetParam().start_x - 20.0f) / 7.0f + 0.02f);
  } else {
    // Either mark is accepted, since the enemy may wait 2 or 3 s. The extra step is there because
    // its clock starts with the first frame.
    EXPECT_TRUE(std::abs(t - (2.0 + testing_support::kStep)) < 1e-3 ||
                std::abs(t - (3.0 + testing_support::kStep)) < 1e-3)
        << t;
  }
  // Counts the frames from the first shot to 8 s with both ends included. A first shot at 2.0167 s
  // leaves 359 frames after it, so 360 shots; lround removes the rounding error of the clock.
  EXPECT_EQ(shots.size(), static_cast<size_t>(std::lround((8.0 - t) * 60.0)) + 1) << "one shot every frame after";
}

INSTANTIATE_TEST_SUITE_P(Table, Move7Fire,
                         ::testing::Values(Move7FireCase{"FromFarRight", 60.0f}, Move7FireCase{"FromInside", 10.0f}),
                         [](const ::testing::TestParamInfo<Move7FireCase>& p) { return std::string(p.param.name); });

struct ZigzagCase {
  const char* name;
  int e_type;
  float first_y_step;  // sign of the first vertical move
};
void PrintTo(const ZigzagCase& c, std::ostream* os) { *os << c.name; }

class Move7Zigzag : public TypedMoversTest, public ::testing::WithParamInterface<ZigzagCase> {};

// Both types move left at 9 and vertically at 11 units per second, and differ only in which way
// they go first. The ship at the origin does not bend their path.
TEST_P(Move7Zigzag, TurnsJustPastYTenAndYMinusEightAndNeverFires) {
  s.player(vec3(0, 0, 0));
  EnemyMove7& m = make<EnemyMove7>("M7", vec3(15, 0, 0));
  m.e_type = GetParam().e_type;
  // Raised on purpose, so that the absence of shots at the end comes from the type and not from a
  // flag left down.
  m.start_shoot = true;
  const engine::ObjectHandle h = m.object().handle();
  s.run_until(0.5);
  // Half a second gives 4.5 left and 5.5 up or down, before either turning point is reached.
  EXPECT_TRUE(near(at(h), vec3(15.0f - 4.5f, GetParam().first_y_step * 5.5f, 0), 1e-3f));
  EXPECT_TRUE(same_rotation(m.object().find_child("craft")->local_rotation(), engine::angle_axis(-100, vec3(0, 0, 1)),
                            1e-4f));  // clockwise at 200 degrees per second
  // By 5 s each type has turned at both limits. The one that starts upwards passes y 10 at about
  // 0.91 s and y -8 at about 2.55 s.
  const auto [lo, hi] = y_range_until(h, 5.0);
  // A turn happens only after a frame has carried the enemy past the limit, so the overshoot is at
  // most one frame's vertical travel, about 0.18, plus a little for rounding.
  const float step = 11.0f * kFrameStep + 1e-4f;
  EXPECT_GT(hi, 10.0f);
  EXPECT_LE(hi, 10.0f + step);
  EXPECT_LT(lo, -8.0f);
  EXPECT_GE(lo, -8.0f - step);
  // The turns reverse only the vertical motion: x keeps falling at 9 per second, from 15 to -30.
  EXPECT_NEAR(at(h).x, 15.0f - 9.0f * 5.0f, 1e-2f);
  EXPECT_TRUE(shots.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, Move7Zigzag,
                         ::testing::Values(ZigzagCase{"StartsUp", 2, 1.0f}, ZigzagCase{"StartsDown", 3, -1.0f}),
                         [](const ::testing::TestParamInfo<ZigzagCase>& p) { return std::string(p.param.name); });

// --- EnemyMove8 ------------------------------------------------------------------------------------

struct Move8Case {
  int e_mode;
  // Also the expected position after one second, because the enemy starts at the origin and no
  // mode reaches a turning point that soon.
  vec3 velocity;
  vec3 craft_axis;
  // Degrees per second about craft_axis; with 0 the axis does not matter.
  float craft_rate;
  double lifetime;
};
void PrintTo(const Move8Case& c, std::ostream* os) { *os << "Mode" << c.e_mode; }

class Move8Modes : public TypedMoversTest, public ::testing::WithParamInterface<Move8Case> {};

TEST_P(Move8Modes, MotionCraftTurnAndLifetimeByMode) {
  const Move8Case& c = GetParam();
  EnemyMove8& m = make<EnemyMove8>("M8", vec3(0, 0, 0));
  m.e_mode = c.e_mode;
  const engine::ObjectHandle h = m.object().handle();
  engine::GameObject* craft = m.object().find_child("craft");
  s.run_until(1.0);
  EXPECT_TRUE(near(at(h), c.velocity, 1e-3f));
  EXPECT_TRUE(same_rotation(craft->local_rotation(), engine::angle_axis(c.craft_rate, c.craft_axis), 1e-5f));
  s.run_until(c.lifetime - 0.05);
  EXPECT_TRUE(s.alive(h));
  s.run_until(c.lifetime + 0.05);
  EXPECT_FALSE(s.alive(h));
}

// The modes that run left at 6.5 last 16 s, while those that drift left at 1 or stand still last
// 63 s.
INSTANTIATE_TEST_SUITE_P(Table, Move8Modes,
                         ::testing::Values(Move8Case{1, vec3(-1, 6.5f, 0), vec3(0, 1, 0), 0, 63},
                                           Move8Case{2, vec3(-1, -6.5f, 0), vec3(0, 1, 0), 0, 63},
                                           Move8Case{3, vec3(-6.5f, -6.5f, 0), vec3(0, 1, 0), 20, 16},
                                           Move8Case{4, vec3(-6.5f, 6.5f, 0), vec3(0, 1, 0), 20, 16},
                                           Move8Case{5, vec3(-6.5f, 0, 0), vec3(0, 1, 0), 50, 16},
                                           Move8Case{6, vec3(-1, 0, 0), vec3(1, 0, 0), 50, 63},
                                           Move8Case{7, vec3(0, 0, 0), vec3(0, 1, 0), 0, 63}),
                         [](const ::testing::TestParamInfo<Move8Case>& p) {
                           return "Mode" + std::to_string(p.param.e_mode);
                         });

// At 6.5 units per second, climbing to y 12 takes about 1.85 s and the 21 units down to y -9 about
// 3.23 s more, so 6 s covers both turns.
TEST_F(TypedMoversTest, Move8BouncesJustPastYTwelveAndYMinusNine) {
  const engine::ObjectHandle h = make<EnemyMove8>("M8", vec3(0, 0, 0)).object().handle();
  const auto [lo, hi] = y_range_until(h, 6.0);
  // Largest overshoot of a turning point: one frame's travel of about 0.11 plus a rounding margin.
  const float step = 6.5f * kFrameStep + 1e-4f;
  EXPECT_GT(hi, 12.0f);
  EXPECT_LE(hi, 12.0f + step);
  EXPECT_LT(lo, -9.0f);
  EXPECT_GE(lo, -9.0f - step);
}

struct ReboundCase {
  const char* name;
  int e_mode;
  // The sign also selects the checks: positive means a bar above the start, otherwise one below
  // it.
  float scenery_y;
};
void PrintTo(const ReboundCase& c, std::ostream* os) { *os << c.name; }

class Move8Rebound : public TypedMoversTest, public ::testing::WithParamInterface<ReboundCase> {};

// A bar of scenery across its path turns it round at the touch, long before its own turning points.
TEST_P(Move8Rebound, SceneryTurnsItRoundAtOnce) {
  const ReboundCase& c = GetParam();
  // The bar is 40 wide, far more than the 6 units these modes drift left in 6 s, so the enemy
  // cannot slip past its end.
  s.zone("Scene", vec3(0, c.scenery_y, 0), engine::vec2(40, 1));
  EnemyMove8& m = make<EnemyMove8>("M8", vec3(0, 0, 0));
  m.e_mode = c.e_mode;
  const engine::ObjectHandle h = m.object().handle();
  const auto [lo, hi] = y_range_until(h, 6.0);
  if (c.scenery_y > 0) {
    // It must turn below y 4.5 instead of y 12, and then still travel down to its ordinary lower
    // turning point.
    EXPECT_LT(hi, c.scenery_y - 0.5f);
    EXPECT_LT(lo, -9.0f);
  } else {
    EXPECT_GT(lo, c.scenery_y + 0.5f);
    EXPECT_GT(hi, 12.0f);
  }
  // Touching scenery only reverses the enemy and does not destroy it.
  EXPECT_TRUE(s.alive(h));
}

INSTANTIATE_TEST_SUITE_P(Table, Move8Rebound,
                         ::testing::Values(ReboundCase{"GoingUp", 1, 5.0f}, ReboundCase{"GoingDown", 2, -4.0f}),
                         [](const ::testing::TestParamInfo<ReboundCase>& p) { return std::string(p.param.name); });

// --- EnemyMove9 ------------------------------------------------------------------------------------

struct Move9Case {
  const char* name;
  vec3 enemy;
  // When false, no player is created and the ship field is ignored.
  bool has_ship;
  vec3 ship;
  bool fires;
};
void PrintTo(const Move9Case& c, std::ostream* os) { *os << c.name; }

class Move9Range : public TypedMoversTest, public ::testing::WithParamInterface<Move9Case> {};

// The range counts depth: a ship at (20, 0, 25) is only 20 away in the plane but about 32 in
// space, so nothing is fired. Without a ship the distance is taken from the origin, so an enemy at
// x 25 fires and one at x 35 does not.
TEST_P(Move9Range, FiresOnlyWithinThirtyInThreeDimensions) {
  const Move9Case& c = GetParam();
  if (c.has_ship) s.player(c.ship);
  const engine::ObjectHandle h = make<EnemyMove9>("M9", c.enemy).object().handle();
  s.run_until(1.0);
  EXPECT_EQ(!shots.empty(), c.fires);
  // Compared exactly, since this shooter must not move whether it fires or not.
  EXPECT_EQ(at(h), c.enemy);
}

INSTANTIATE_TEST_SUITE_P(Table, Move9Range,
                         ::testing::Values(Move9Case{"JustInside", vec3(10, 0, 0), true, vec3(-19.9f, 0, 0), true},
                                           Move9Case{"JustOutside", vec3(10, 0, 0), true, vec3(-20.1f, 0, 0), false},
                                           Move9Case{"OutsideInDepth", vec3(0, 0, 0), true, vec3(20, 0, 25), false},
                                           Move9Case{"NoShipNearOrigin", vec3(25, 0, 0), false, vec3(0), true},
                                           Move9Case{"NoShipFarFromOrigin", vec3(35, 0, 0), false, vec3(0), false}),
                         [](const ::testing::TestParamInfo<Move9Case>& p) { return std::string(p.param.name); });

TEST_F(TypedMoversTest, Move9FollowsTheShipInAndOutOfRangeAndLeavesAfterSixtyThreeSeconds) {
  engine::GameObject& ship = s.player(vec3(-40, 0, 0));
  const engine::ObjectHandle h = make<EnemyMove9>("M9", vec3(0, 0, 0)).object().handle();
  s.run_until(1.0);
  EXPECT_TRUE(shots.empty());
  ship.set_position(vec3(-10, 0, 0));
  s.run_until(2.0);
  ASSERT_FALSE(shots.empty());
  // The range is tested every frame, so the first shot comes in the first frame after the ship has
  // moved to 10 away.
  EXPECT_NEAR(first_shot(), 1.0 + testing_support::kStep, 1e-3);
  ship.set_position(vec3(-40, 0, 0));
  s.run_until(2.1);
  // The baseline is taken 0.1 s after the ship left, and the count must then stay unchanged for
  // about a minute.
  const size_t fired = shots.size();
  s.run_until(62.95);
  EXPECT_EQ(shots.size(), fired);
  EXPECT_TRUE(s.alive(h));
  s.run_until(63.05);
  EXPECT_FALSE(s.alive(h));
}

// --- EnemyMove10 -----------------------------------------------------------------------------------

TEST_F(TypedMoversTest, Move10GrowsInTenthSecondStepsAndHatchesUprightWhereItStood) {
  s.player(vec3(25, 3, 0));  // 20 away
  EnemyMove10& m = make<EnemyMove10>("Egg", vec3(5, 3, 0));
  // Tilted so that an upright chick can be told apart from one that inherited the egg's rotation.
  m.object().set_rotation(engine::euler(0, 0, 30));
  const engine::ObjectHandle h = m.object().handle();
  // This pointer belongs to the egg and may be read only while the egg is alive.
  engine::GameObject* shell = m.object().find_child("shell");
  // Burning from the first frame; the first step comes a second after the next.
  s.run_until(1.0);
  EXPECT_EQ(shell->local_scale(), vec3(1.0f));
  s.run_until(1.05);
  EXPECT_TRUE(near(shell->local_scale(), vec3(1.05f)));
  s.run_until(1.15);
  EXPECT_TRUE(near(shell->local_scale(), vec3(1.10f)));

  double last_growth = 0.0;
  float last_x = shell->local_scale().x;
  // The 40 s cap ends the loop if nothing hatches; the count of chicks checked below then fails.
  while (s.count("Chick") == 0 && s.now() < 40.0) {
    s.frame();
    // The egg can vanish in the very frame that makes the chick, so leave before reading its shell
    // again.
    if (!s.alive(h)) break;
    // The scale stays constant between steps, so an exact comparison picks out just the frames in
    // which it grew.
    if (shell->local_scale().x != last_x) {
      last_x = shell->local_scale().x;
      last_growth = s.now();
    }
  }
  // Growth stops once the scale has reached 11. Adding 0.05 repeatedly in floating point may fall
  // just short of 11 after 200 steps and need one more, hence the upper limit of 11.05 and the
  // tolerance of one step below.
  EXPECT_GE(last_x, 11.0f);
  EXPECT_LT(last_x, 11.05f);
  const long steps = std::lround((last_x - 1.0f) / 0.05f);
  EXPECT_NEAR(steps, 200, 1);
  // The first step comes at about 1.017 s and the others at intervals of 0.1 s, so with 200 steps
  // the last one falls at about 20.917 s.
  EXPECT_NEAR(last_growth, 1.0 + testing_support::kStep + 0.1 * static_cast<double>(steps - 1), 1e-3);
  ASSERT_EQ(s.count("Chick"), 1);
  // The loop stopped in the hatching frame, so the current time is the time of hatching: 1.5 s
  // after the last growth.
  EXPECT_NEAR(s.now(), last_growth + 1.5, 1e-3);
  EXPECT_FALSE(s.alive(h));
  engine::GameObject* chick = s.made_from("Chick")[0];
  EXPECT_EQ(chick->position(), vec3(5, 3, 0));
  // The identity rotation, with w given first.
  EXPECT_TRUE(same_rotation(chick->rotation(), engine::quat(1, 0, 0, 0)));
}

// The limit itself is excluded: at exactly 25 the egg does not start to burn, so its shell keeps a
// scale of exactly 1 until the lifetime ends.
TEST_F(TypedMoversTest, Move10LeavesAfterSixtyThreeSecondsUnhatchedWhenTheShipStaysAtTwentyFive) {
  s.player(vec3(30, 0, 0));  // 25 away: not within range
  EnemyMove10& m = make<EnemyMove10>("Egg", vec3(5, 0, 0));
  const engine::ObjectHandle h = m.object().handle();
  engine::GameObject* shell = m.object().find_child("shell");
  s.run_until(62.95);
  ASSERT_TRUE(s.alive(h));
  EXPECT_EQ(shell->local_scale(), vec3(1.0f));
  s.run_until(63.05);
  EXPECT_FALSE(s.alive(h));
  EXPECT_EQ(s.count("Chick"), 0);
}

// An egg whose template names no growing part has nothing to swell: it burns, never hatches, and
// leaves with its lifetime.
TEST_F(TypedMoversTest, Move10WithoutAGrowingPartNeverHatches) {
  // The ship is only 5 away, well within range, so the missing part is the only thing that keeps
  // this egg from hatching.
  s.player(vec3(0, 0, 0));
  const engine::ObjectHandle h = make<EnemyMove10>("EggBare", vec3(5, 0, 0)).object().handle();
  s.run_until(62.95);
  EXPECT_TRUE(s.alive(h));
  s.run_until(63.05);
  EXPECT_FALSE(s.alive(h));
  EXPECT_EQ(s.count("Chick"), 0);
}

}  // namespace
}  // namespace game
