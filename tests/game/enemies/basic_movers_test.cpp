// The first five flyers: their paths and timing, the return zone, when and how far they fire, the
// climber both ways up, the serpent's path table and its swaying tail.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "enemy_scene.h"
#include "game/enemies/enemy_move1.h"
#include "game/enemies/enemy_move2.h"
#include "game/enemies/enemy_move3.h"
#include "game/enemies/enemy_move4.h"
#include "game/enemies/enemy_move5.h"
#include "helpers/math_asserts.h"

namespace game {
namespace {

using engine::vec3;
using testing_support::EnemyScene;
using testing_support::kStep;

// Each flyer with a gun that fires at every request (the gate far below a frame), so the shots
// made count the frames in which the flyer asked to fire.
std::string flyer(const std::string& name, const std::string& behaviour, const std::string& fields) {
  return "[" + name + "]\ncolliders = [{ circle = 0.5, trigger = true }]\n[" + name + "." + behaviour + "]\n" + fields +
         "\n[" + name + ".WeaponControllerEnemy]\nWeaponLists = [\"gun\"]\n[" + name + ".parts.craft]\n[" + name +
         ".parts.body]\n[" + name + ".parts.trail]\n[" + name + ".parts.gun.WeaponLauncherEnemy]\n" +
         "NormalGun = \"Pellet\"\nInfinityAmmo = true\nFireRate = 0.001\n";
}

class BasicMoversTest : public ::testing::Test {
 protected:
  BasicMoversTest() {
    s.load("[Pellet]\n" + flyer("M1", "EnemyMove1", "craft = \"craft\"") + flyer("M2", "EnemyMove2", "") +
           flyer("M3", "EnemyMove3", "") + flyer("M4", "EnemyMove4", "craft = \"craft\"") +
           flyer("M5", "EnemyMove5", "Head = \"craft\"\nBody1 = \"body\"\nTrail = \"trail\""));
    s.e.on_spawn = [this](const engine::GameObject&, const engine::Template& t) {
      if (t.name == "Pellet") shots.push_back(s.now());
    };
  }
  template <class T>
  T& spawn(const char* templ, vec3 at) {
    engine::GameObject& o = s.spawn(templ, at);
    handle = o.handle();
    return *o.get_component<T>();
  }
  vec3 pos() const { return s.get(handle)->position(); }
  float part_angle(const char* part) const {  // signed, about its own z
    return engine::delta_angle(0.0f, s.get(handle)->find_child(part)->local_euler_angles().z);
  }
  int shots_between(double a, double b) const {
    int n = 0;
    for (double t : shots) n += t > a && t <= b ? 1 : 0;
    return n;
  }

  EnemyScene s;
  engine::ObjectHandle handle;
  std::vector<double> shots;
};

TEST_F(BasicMoversTest, EachFlyerLeavesSilentlyWhenItsLifetimeRunsOut) {
  const struct {
    const char* templ;
    double lifetime;
  } cases[] = {{"M1", 13}, {"M2", 13}, {"M3", 16}, {"M4", 16}, {"M5", 36}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.templ);
    EnemyScene scene;
    scene.load("[Pellet]\n" + flyer("F", std::string("EnemyMove") + c.templ[1], ""));
    const auto h = scene.spawn("F", {25, 0, 0}).handle();
    scene.run_until(c.lifetime - 0.1);
    EXPECT_TRUE(scene.alive(h));
    scene.run_until(c.lifetime + 0.1);
    EXPECT_FALSE(scene.alive(h));
  }
}

// --- EnemyMove1 ---------------------------------------------------------------------------------

TEST_F(BasicMoversTest, StepperStepsTwiceTowardTheShipsHeightAtHalfItsSpeed) {
  const struct {
    const char* what;
    bool player;
    float player_y;
    bool do_not_updn;
    float step;  // height gained by each half-second step
  } cases[] = {
      {"ship above", true, 20, false, 3.75f},
      {"ship below", true, -20, false, -3.75f},
      {"no ship: down both times", false, 0, false, -3.75f},
      {"steps suppressed", true, 20, true, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EnemyScene scene;
    scene.load("[Pellet]\n" + flyer("F", "EnemyMove1", ""));
    if (c.player) scene.player({40, c.player_y, 0});
    engine::GameObject& f = scene.spawn("F", {25, 0, 0});
    f.get_component<EnemyMove1>()->do_not_updn = c.do_not_updn;
    const auto h = f.handle();
    const auto y = [&](double t) {
      scene.run_until(t);
      return scene.get(h)->position().y;
    };
    EXPECT_NEAR(y(1.45), 0.0f, 1e-4f);
    EXPECT_NEAR(y(2.05), 0.5f * c.step, 0.15f);
    EXPECT_NEAR(y(2.95), 0.5f * c.step, 0.15f);
    EXPECT_NEAR(y(3.6), c.step, 0.15f);
    EXPECT_NEAR(scene.get(h)->position().x, 25.0f - 7.5f * 3.6f, 0.15f);
  }
}

TEST_F(BasicMoversTest, StepperTurnsAtEachReturnZoneThirtyPercentFaster) {
  const struct {
    int zones;
    float speed;
  } cases[] = {{1, 7.5f * 1.3f}, {2, 7.5f * 1.3f * 1.3f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zones);
    EnemyScene scene;
    scene.load("[Pellet]\n" + flyer("F", "EnemyMove1", ""));
    scene.zone("ReturnZone", {-17, 0, 0}, {1, 30});
    if (c.zones == 2) scene.zone("ReturnZone", {-5, 0, 0}, {1, 30});
    engine::GameObject& f = scene.spawn("F", {-10, 0, 0});
    f.get_component<EnemyMove1>()->do_not_updn = true;
    const auto h = f.handle();
    scene.run_until(0.5);
    EXPECT_LT(scene.get(h)->position().x, -13.0f);  // still heading left
    scene.run_until(2.2);
    const float x0 = scene.get(h)->position().x;
    scene.run_until(2.7);
    EXPECT_NEAR((scene.get(h)->position().x - x0) / 0.5f, c.speed, 0.1f);
  }
}

TEST_F(BasicMoversTest, StepperFiresOnlyOnTheWayBackAndOnlyRightOfMinusEight) {
  s.player({-6, 0, 0});
  s.zone("ReturnZone", {-17, 0, 0}, {1, 30});
  spawn<EnemyMove1>("M1", {-10, 0, 0}).do_not_updn = true;
  float last_x = pos().x;
  int frames_right = 0;
  while (s.now() < 3.0) {
    s.frame();
    const float x = pos().x;
    if (last_x <= -8.0f) {
      EXPECT_TRUE(shots.empty()) << "at x " << x;  // heading left, or back but not yet past -8
    } else {
      ++frames_right;
    }
    last_x = x;
  }
  // Armed in the frame it passes -8, firing from the next: one shot in every later frame.
  EXPECT_GT(frames_right, 30);
  EXPECT_EQ(static_cast<int>(shots.size()), frames_right);
}

TEST_F(BasicMoversTest, StepperThatNeverReturnsNeverFires) {
  s.player({0, 0, 0});
  spawn<EnemyMove1>("M1", {5, 0, 0});
  s.run_until(5.0);  // flies past the ship and off to the left
  EXPECT_TRUE(shots.empty());
}

// Only a return zone turns it: not scenery on its way, and not an untagged touch in the physics step
// of the frame it was made in, before it has started.
TEST_F(BasicMoversTest, StepperTurnsBackOnlyAtAReturnZoneEvenBeforeItsFirstFrame) {
  EnemyMove1& m = spawn<EnemyMove1>("M1", {10, 0, 0});
  m.do_not_updn = true;
  m.on_trigger_begin(engine::Contact{});
  s.zone("Scene", {5, 0, 0}, {1, 30});
  s.run_until(1.0);
  EXPECT_NEAR(pos().x, 10.0f - 7.5f, 0.15f);
  EXPECT_NEAR(pos().y, 0.0f, 1e-4f);
}

// The crafts' spin for show: its rate and its way (positive turns +x toward +y). The climber's is
// checked with its climb.
TEST_F(BasicMoversTest, CraftsSpinTheirOwnWayAtTheirOwnRate) {
  const struct {
    const char* templ;
    const char* field;  // the part it spins
    float degrees_per_second;
  } cases[] = {{"M1", "craft", 20.0f}, {"M5", "Head", 28.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.templ);
    EnemyScene scene;
    scene.load("[Pellet]\n" + flyer("F", std::string("EnemyMove") + c.templ[1], std::string(c.field) + " = \"craft\""));
    engine::GameObject& f = scene.spawn("F", {25, 0, 0});
    scene.run_until(0.5);
    EXPECT_NEAR(engine::delta_angle(0.0f, f.find_child("craft")->local_euler_angles().z), 0.5f * c.degrees_per_second,
                0.5f);
  }
}

// --- EnemyMove2 ---------------------------------------------------------------------------------

TEST_F(BasicMoversTest, WeaverFlagsPickTheVerticalMotion) {
  const struct {
    const char* what;
    bool updn, uponly, dnonly;
    float y_at_07, y_at_14;
  } cases[] = {
      {"weave: down first, back after 0.7 s", true, false, false, -4.9f, 0.0f},
      {"the weave wins over up only", true, true, false, -4.9f, 0.0f},
      {"up only", false, true, false, 0.3f * 7 * 0.7f, 0.3f * 7 * 1.4f},
      {"up wins over down", false, true, true, 0.3f * 7 * 0.7f, 0.3f * 7 * 1.4f},
      {"down only", false, false, true, -0.3f * 7 * 0.7f, -0.3f * 7 * 1.4f},
      {"all off: straight", false, false, false, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EnemyScene scene;
    scene.load("[Pellet]\n" + flyer("F", "EnemyMove2", ""));
    engine::GameObject& f = scene.spawn("F", {25, 0, 0});
    auto* m = f.get_component<EnemyMove2>();
    m->move_updn = c.updn;
    m->move_uponly = c.uponly;
    m->move_dnonly = c.dnonly;
    const auto h = f.handle();
    scene.run_until(0.7);
    EXPECT_NEAR(scene.get(h)->position().y, c.y_at_07, 0.15f);
    scene.run_until(1.4);
    EXPECT_NEAR(scene.get(h)->position().y, c.y_at_14, 0.15f);
    EXPECT_NEAR(scene.get(h)->position().x, 25.0f - 7.0f * 1.4f, 0.15f);
  }
}

// The weaver and the climber start firing a random whole number of seconds in.
TEST_F(BasicMoversTest, WeaverAndClimberStartFiringAfterARandomWholeSecond) {
  const struct {
    const char* behaviour;
    int lo, hi;
  } cases[] = {{"EnemyMove2", 3, 7}, {"EnemyMove4", 1, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.behaviour);
    std::set<int> seen;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
      EnemyScene scene;
      scene.e.random().reseed(seed);
      scene.load("[Pellet]\n" + flyer("F", c.behaviour, ""));
      double first = -1;
      scene.e.on_spawn = [&](const engine::GameObject&, const engine::Template& t) {
        if (t.name == "Pellet" && first < 0) first = scene.now();
      };
      scene.spawn("F", {25, 0, 0});
      while (first < 0 && scene.now() < c.hi + 1.0) scene.frame();
      ASSERT_GE(first, 0.0) << "seed " << seed;
      const int whole = static_cast<int>(std::lround(first));
      EXPECT_NEAR(first, whole, 2.5 * kStep) << "seed " << seed;
      EXPECT_GE(whole, c.lo);
      EXPECT_LE(whole, c.hi);
      seen.insert(whole);
    }
    // Every value in the range comes up, the ends included.
    EXPECT_EQ(seen.size(), static_cast<size_t>(c.hi - c.lo + 1));
    EXPECT_EQ(*seen.begin(), c.lo);
    EXPECT_EQ(*seen.rbegin(), c.hi);
  }
}

// --- EnemyMove3 ---------------------------------------------------------------------------------

TEST_F(BasicMoversTest, StopperDrawsItsStopLineAndCruisesToIt) {
  const struct {
    bool enemy_32;
    int lo, hi;
    float speed;
  } cases[] = {{false, 0, 14, 7.0f}, {true, 12, 17, 6.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.enemy_32);
    std::set<int> seen;
    for (uint64_t seed = 1; seed <= 100; ++seed) {
      EnemyScene scene;
      scene.e.random().reseed(seed);
      scene.load("[Pellet]\n" + flyer("F", "EnemyMove3", ""));
      engine::GameObject& f = scene.spawn("F", {25, 0, 0});
      auto* m = f.get_component<EnemyMove3>();
      m->enemy_32 = c.enemy_32;
      scene.frame();
      const float line = m->start_x;
      EXPECT_EQ(line, std::round(line));
      EXPECT_GE(line, c.lo);
      EXPECT_LE(line, c.hi);
      seen.insert(static_cast<int>(line));
      // Cruises at its speed until past the line, then the plain kind holds its place while it turns.
      const double reach = static_cast<double>((25.0f - line) / c.speed);
      scene.run_until(reach - 0.1);
      EXPECT_NEAR(f.position().x, 25.0f - c.speed * static_cast<float>(reach - 0.1), 0.1f);
      scene.run_until(reach + 0.2);
      const float stopped = f.position().x;
      EXPECT_LT(stopped, line);
      scene.run_until(reach + 1.0);
      if (c.enemy_32) {
        EXPECT_LT(f.position().x, stopped - 3.0f);  // creeps on while it turns
      } else {
        EXPECT_NEAR(f.position().x, stopped, 1e-4f);
      }
    }
    // Every value in the range comes up, the ends included.
    EXPECT_EQ(seen.size(), static_cast<size_t>(c.hi - c.lo + 1));
    EXPECT_EQ(*seen.begin(), c.lo);
    EXPECT_EQ(*seen.rbegin(), c.hi);
  }
}

TEST_F(BasicMoversTest, StopperTurnsToFaceTheShipMeasuredFromTheLowerOfTheTwo) {
  const struct {
    const char* what;
    vec3 ship;
    float theta;  // atan2 of the x and y differences, lower to upper
  } cases[] = {
      {"ship above and left", {-11, 5, 0}, std::atan2(-10.0f, 5.0f)},
      {"ship below and left", {-11, -5, 0}, std::atan2(10.0f, 5.0f)},
      {"ship above and right", {9, 4, 0}, std::atan2(10.0f, 4.0f)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EnemyScene scene;
    scene.load("[Pellet]\n" + flyer("F", "EnemyMove3", ""));
    scene.player(c.ship);
    engine::GameObject& f = scene.spawn("F", {-1, 0, 0});  // left of any stop line: stops at once
    scene.run_until(1.9);
    const engine::quat want = engine::angle_axis(c.theta * engine::kRad2Deg, vec3(0, 0, 1));
    EXPECT_LT(engine::angle_between(f.rotation(), want), 1.0f);
    // The first "Move_again" calls fall due after 2 s: it moves off along its own left, and the
    // later "Turn_again" calls only come 4 s after that.
    EXPECT_TRUE(testing_support::near(f.position(), vec3(-1, 0, 0)));
    scene.run_until(2.5);
    const vec3 from = f.position();
    const engine::quat facing = f.rotation();
    scene.run_until(5.5);
    EXPECT_TRUE(testing_support::near(f.position(), from + facing * vec3(-21, 0, 0), 0.2f));
    EXPECT_TRUE(testing_support::same_rotation(f.rotation(), facing));
    scene.run_until(7.0);  // turning again
    EXPECT_FALSE(testing_support::same_rotation(f.rotation(), facing, 1e-4f));
  }
}

TEST_F(BasicMoversTest, StopperFiresWithinThirtyOfWhereItLastSawTheShip) {
  engine::GameObject& ship = s.player({-21, 0, 0});  // 20 away
  spawn<EnemyMove3>("M3", {-1, 0, 0});
  s.run_until(1.0);
  EXPECT_GT(shots_between(0.1, 1.0), 50);
  ship.set_position({-41, 0, 0});  // 40 away, and seen there while it turns
  s.run_until(1.9);
  EXPECT_EQ(shots_between(1.05, 1.9), 0);
  ship.set_position({-21, 0, 0});
  s.run_until(2.2);  // moving on now: no more looks at the ship
  EXPECT_GT(shots_between(1.95, 2.2), 10);
  ship.set_position({200, 0, 0});
  s.run_until(2.6);
  EXPECT_EQ(shots_between(2.25, 2.6), static_cast<int>(std::lround(0.35 / kStep)));
}

// --- EnemyMove4 ---------------------------------------------------------------------------------

TEST_F(BasicMoversTest, ClimberLevelsOffAndRunsTowardTheShipsSide) {
  const struct {
    const char* what;
    bool upside_down;
    float start_y, ship_x;
    float level_y, run;  // where it levels off, and its run (+7 right, -7 left)
  } cases[] = {
      {"upright, ship to the left", false, -5, -20, 3, -7},
      {"upright, ship to the right", false, -5, 20, 3, 7},
      {"upside down, ship to the left", true, 6, -20, -2, -7},
      {"upside down, ship to the right", true, 6, 20, -2, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EnemyScene scene;
    scene.load("[Pellet]\n" + flyer("F", "EnemyMove4", "craft = \"craft\""));
    scene.player({c.ship_x, 0, 0});
    engine::GameObject& f = scene.spawn("F", {0, c.start_y, 0});
    f.get_component<EnemyMove4>()->is_upsidedown = c.upside_down;
    const float climb = c.upside_down ? -4.0f : 4.0f;
    scene.run_until(1.0);
    EXPECT_NEAR(f.position().y, c.start_y + climb, 0.1f);
    EXPECT_NEAR(f.position().x, -1.4f, 0.05f);
    // The craft spins clockwise at 160 degrees per second.
    EXPECT_NEAR(engine::delta_angle(0.0f, f.find_child("craft")->local_euler_angles().z), -160.0f, 3.0f);
    scene.run_until(3.0);  // levelled off at 2 s
    EXPECT_NEAR(f.position().y, c.level_y, 0.1f);
    EXPECT_NEAR(f.position().x, -2.8f + c.run, 0.2f);
  }
}

// --- EnemyMove5 ---------------------------------------------------------------------------------

TEST_F(BasicMoversTest, SerpentFollowsItsStylesPathAndSpinsItsHeadWhereMarked) {
  struct Check {
    double t;
    float x, y;
    bool head_spins;  // over the half second before t
  };
  const struct {
    int style;
    std::vector<Check> checks;
  } cases[] = {
      {1, {{4, 6, 6, true}, {10, 2.5f, 15, false}, {20, -10.5f, 21, true}, {30, -9.5f, 6, false}}},
      {3, {{10, -15, -15, false}, {16, -21, -21, true}, {20, -21, -18, false}}},
      {4, {{6, -9, 9, false}, {10, -12, 12, true}, {14, -9, 15, false}}},
      {2, {{20, 10, 10, false}}},
      {9, {{20, 30, 30, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    EnemyScene scene;
    scene.load("[Pellet]\n" + flyer("F", "EnemyMove5", "Head = \"craft\""));
    engine::GameObject& f = scene.spawn("F", {0, 0, 0});
    f.get_component<EnemyMove5>()->move_style = c.style;
    for (const Check& k : c.checks) {
      SCOPED_TRACE(k.t);
      scene.run_until(k.t - 0.5);
      const engine::quat before = f.find_child("craft")->local_rotation();
      scene.run_until(k.t);
      EXPECT_NEAR(f.position().x, k.x, 0.15f);
      EXPECT_NEAR(f.position().y, k.y, 0.15f);
      EXPECT_NEAR(engine::angle_between(before, f.find_child("craft")->local_rotation()), k.head_spins ? 14.0f : 0.0f,
                  0.5f);
    }
  }
}

TEST_F(BasicMoversTest, SerpentTailSwaysOneWayThenTheOtherEveryTwoSeconds) {
  spawn<EnemyMove5>("M5", {0, 0, 0});
  const struct {
    double t;
    float angle;
  } sway[] = {{1, -5}, {2, -10}, {3, -5}, {4, 0}, {5, -5}, {6, -10}, {7, -5}};
  for (const auto& k : sway) {
    SCOPED_TRACE(k.t);
    s.run_until(k.t);
    EXPECT_NEAR(part_angle("body"), k.angle, 0.2f);
    EXPECT_NEAR(part_angle("trail"), k.angle, 0.2f);
  }
}

}  // namespace
}  // namespace game
