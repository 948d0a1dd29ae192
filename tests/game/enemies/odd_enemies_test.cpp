// The odd enemies and obstacles: the stone head's shot cycle, rolling path and boss entry, the
// bubble's growth and burst, the insect's homing and flapping, the column, the lion, the shell's
// lid, and the walls.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "enemy_scene.h"
#include "game/enemies/enemy_moai1.h"
#include "game/enemies/enemy_move_bubble.h"
#include "game/enemies/enemy_move_bug.h"
#include "game/enemies/enemy_move_cloume.h"
#include "game/enemies/walls.h"
#include "helpers/math_asserts.h"

namespace {

using engine::vec3;
using testing_support::EnemyScene;

// Every launcher fires on every request (no gate to speak of, endless ammunition), and each fires
// its own shot, so the shots spawned tell which launcher was asked and when.
constexpr const char* kTemplates = R"(
[ShotA]
[ShotB]
[ShotC]
[Follower]

[Head]
[Head.EnemyMoai1]
Mouth = "mouth"
Boady = "body"
[Head.WeaponControllerEnemy]
WeaponLists = ["gun0", "gun1", "gun2"]
[Head.parts.mouth]
[Head.parts.body]
[Head.parts.gun0.WeaponLauncherEnemy]
NormalGun = "ShotA"
FireRate = 0.0
InfinityAmmo = true
[Head.parts.gun1.WeaponLauncherEnemy]
NormalGun = "ShotB"
FireRate = 0.0
InfinityAmmo = true
[Head.parts.gun2.WeaponLauncherEnemy]
NormalGun = "ShotC"
FireRate = 0.0
InfinityAmmo = true

[Lion]
[Lion.EnemyMoveLion]
[Lion.WeaponControllerEnemy]
WeaponLists = ["gun"]
[Lion.parts.gun.WeaponLauncherEnemy]
NormalGun = "ShotA"
FireRate = 0.0
InfinityAmmo = true

[Bubble]
[Bubble.EnemyMoveBubble]
craft = "shell"
SubE1_Obj = "Follower"
[Bubble.parts.shell]

[Bug]
[Bug.EnemyMoveBug]
BugImg = "img"
bugimg1 = 2
bugimg2 = 3
[Bug.parts.img]

[Column]
[Column.EnemyMoveCloume]

[Shell]
[Shell.EnemyMoveShell]
Shell2 = "lid"
SubE1_Obj = "Follower"
[Shell.parts.lid]
rotation = [300, 0, 0]

[Wall]
colliders = [{ box = [1, 4], trigger = true }]
[Wall.WallMove]

[Slider]
[Slider.WallUpDn]
)";

// Records every shot spawned in a scene: its template and game time.
void record_shots(EnemyScene& scene, std::vector<std::pair<std::string, double>>& out) {
  scene.e.on_spawn = [&scene, &out](const engine::GameObject&, const engine::Template& t) {
    if (t.name.rfind("Shot", 0) == 0) out.emplace_back(t.name, scene.now());
  };
}

struct OddEnemiesTest : ::testing::Test {
  EnemyScene s;
  std::vector<std::pair<std::string, double>> shots;  // every spawn: template and game time

  OddEnemiesTest() {
    s.load(kTemplates);
    record_shots(s, shots);
  }

  engine::GameObject& head(vec3 at, bool boss = false, bool rolling = false, bool free = false, bool up = true) {
    engine::GameObject& h = s.spawn("Head", at);
    auto* m = h.get_component<game::EnemyMoai1>();
    m->is_boss = boss;
    m->is_rorate = rolling;
    m->is_attack_free = free;
    m->is_attack_up = up;
    return h;
  }
  std::vector<std::string> shot_names() const {
    std::vector<std::string> out;
    for (const auto& [name, t] : shots) out.push_back(name);
    return out;
  }
};

// --- Stone head ---------------------------------------------------------------------------------

struct ShotCycleCase {
  bool boss;
  double first_min, first_max;  // when the mouth first opens
  double open;                  // how long it stays open
};

TEST_F(OddEnemiesTest, HeadHidesItsMouthWhileFiringInTimedBursts) {
  for (const ShotCycleCase c : {ShotCycleCase{false, 0.3, 3.5, 2.0}, ShotCycleCase{true, 5.0, 5.0, 3.0}}) {
    SCOPED_TRACE(c.boss ? "boss" : "plain head");
    EnemyScene fresh;
    fresh.load(kTemplates);
    std::vector<std::pair<std::string, double>> fired;
    record_shots(fresh, fired);
    fresh.player({0, 0, 0});
    engine::GameObject& h = fresh.spawn("Head", {5, 0, 0});  // left of 13: the boss has nothing to slide
    h.get_component<game::EnemyMoai1>()->is_boss = c.boss;
    engine::GameObject* mouth = h.find_child("mouth");
    // Times the mouth hides and shows again, by frame.
    std::vector<double> hides, shows;
    bool shown = true;
    int shots_while_shown = 0;
    while (fresh.now() < 30.0) {
      const size_t before = fired.size();
      fresh.frame();
      if (mouth->active_self() != shown) {
        shown = mouth->active_self();
        (shown ? shows : hides).push_back(fresh.now());
      } else if (shown && fired.size() > before) {
        ++shots_while_shown;
      }
    }
    ASSERT_GE(hides.size(), 4u);
    EXPECT_GE(hides[0], c.first_min - 0.02);
    EXPECT_LE(hides[0], c.first_max + 0.02);
    for (size_t i = 0; i < shows.size(); ++i) {
      EXPECT_NEAR(shows[i] - hides[i], c.open, 0.02) << "burst " << i;
      if (i + 1 < hides.size()) {
        EXPECT_GE(hides[i + 1] - shows[i], 0.8 - 0.02) << "rest " << i;
        EXPECT_LE(hides[i + 1] - shows[i], 2.5 + 0.02) << "rest " << i;
      }
    }
    EXPECT_EQ(shots_while_shown, 0);
    EXPECT_GT(fired.size(), 100u);  // a request in every open frame
    for (const auto& [name, t] : fired) EXPECT_EQ(name, "ShotA");
  }
}

struct SideCase {
  bool attack_up;
  vec3 ship;
  bool fires;
  bool free = false;  // is_attack_free
  bool boss = false;  // left of 13, so it does not slide; first opens at 5 s
};

TEST_F(OddEnemiesTest, HeadFiresOnlyAtAShipOnItsSideAndInRange) {
  const SideCase cases[] = {
      {true, {0, 2, 0}, true},
      {true, {0, 0, 0}, true},
      {true, {0, -2, 0}, false},
      {false, {0, -2, 0}, true},
      {false, {0, 0, 0}, true},
      {false, {0, 2, 0}, false},
      {true, {-25, 0, 0}, false},  // 30 units away: out of range
      {true, {-24.9f, 0, 0}, true},
      // Firing free: any side, still only within 30.
      {true, {0, -2, 0}, true, true},
      {false, {0, 2, 0}, true, true},
      {true, {-25, 0, 0}, false, true},
      // A boss not firing free keeps to its side, on its first launcher.
      {true, {0, 2, 0}, true, false, true},
      {true, {0, -2, 0}, false, false, true},
  };
  for (const SideCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "attack_up " << c.attack_up << " free " << c.free << " boss " << c.boss
                                    << " ship " << c.ship.x << "," << c.ship.y);
    EnemyScene fresh;
    fresh.load(kTemplates);
    int fired = 0;
    fresh.e.on_spawn = [&](const engine::GameObject&, const engine::Template& t) { fired += t.name == "ShotA"; };
    fresh.player(c.ship);
    engine::GameObject& h = fresh.spawn("Head", {5, 0, 0});
    auto* m = h.get_component<game::EnemyMoai1>();
    m->is_attack_up = c.attack_up;
    m->is_attack_free = c.free;
    m->is_boss = c.boss;
    fresh.run_until(6.0);  // the first burst opens by 3.5 s (a boss's at 5 s) and lasts 2 s
    EXPECT_EQ(fired > 0, c.fires) << fired << " shots";
    EXPECT_EQ(h.position(), vec3(5, 0, 0));  // neither rolling nor sliding: it stands where it was put
  }
}

TEST_F(OddEnemiesTest, RollingHeadSpinsOnlyWhileFirstStoppedAndFollowsItsPath) {
  engine::GameObject& h = head({0, 0, 0}, false, true);
  engine::GameObject* body = h.find_child("body");
  // x along the path: -3 for 3.5 s, rest, -8 from 7 s, +8 from 10 s, rest from 13 s, -8 from 19 s.
  const auto expected_x = [](double t) {
    const double legs[][3] = {{0, 3.5, -3}, {3.5, 7, 0}, {7, 10, -8}, {10, 13, 8}, {13, 19, 0}, {19, 99, -8}};
    double x = 0;
    for (const auto& l : legs) x += l[2] * std::max(0.0, std::min(t, l[1]) - l[0]);
    return x;
  };
  const double samples[] = {1.0, 3.4, 5.0, 6.9, 8.5, 9.9, 11.0, 12.9, 16.0, 18.9, 21.0};
  std::vector<float> spin_at;
  for (const double t : samples) {
    s.run_until(t);
    EXPECT_NEAR(h.position().x, expected_x(t), 0.15) << "at " << t;
    EXPECT_NEAR(h.position().y, 0.0f, 1e-4f);
    spin_at.push_back(body->local_euler_angles().z);
  }
  EXPECT_NEAR(spin_at[1], 0.0f, 1e-3f);           // 3.4 s: not yet
  EXPECT_NEAR(spin_at[2], 60.0f * 1.5f, 1.1f);    // 5 s: turning at 60 a second
  EXPECT_NEAR(spin_at[3], 60.0f * 2.7f, 1.1f);    // stopped at 6.2 s, after 2.7 s of turning
  EXPECT_NEAR(spin_at.back(), spin_at[3], 1e-3f); // and never again
  EXPECT_NEAR(h.local_euler_angles().z, 0.0f, 1e-3f);  // only the body turns
}

TEST_F(OddEnemiesTest, BossSlidesInToThirteenAndCyclesItsLaunchersFromTheSecond) {
  s.player({0, 0, 0});
  engine::GameObject& h = head({20, 0, 0}, true, false, true);
  s.run_until(1.0);
  EXPECT_NEAR(h.position().x, 17.5f, 0.05f);
  s.run_until(4.9);
  EXPECT_LE(h.position().x, 13.0f);
  EXPECT_GT(h.position().x, 13.0f - 2.5f / 60.0f - 1e-4f);
  EXPECT_TRUE(shots.empty());  // silent until 5 s
  s.run_until(5.2);
  const std::vector<std::string> names = shot_names();
  ASSERT_GE(names.size(), 7u);
  const std::vector<std::string> first(names.begin(), names.begin() + 7);
  EXPECT_EQ(first, (std::vector<std::string>{"ShotB", "ShotC", "ShotA", "ShotB", "ShotC", "ShotA", "ShotB"}));
  EXPECT_NEAR(shots.front().second, 5.0, 0.02);
}

// --- Bubble -------------------------------------------------------------------------------------

TEST_F(OddEnemiesTest, SmallBubbleDriftsLeftNeverGrowsAndLeavesAtTwenty) {
  engine::GameObject& b = s.spawn("Bubble", {10, 0, 0});
  const auto h = b.handle();
  engine::GameObject* shell = b.find_child("shell");
  s.run_until(19.9);
  ASSERT_TRUE(s.alive(h));
  EXPECT_NEAR(b.position().x, 10.0f - 2.0f * 19.9f, 0.05f);
  EXPECT_NEAR(b.position().y, 0.0f, 1e-4f);
  EXPECT_EQ(shell->local_scale(), vec3(1.0f));
  EXPECT_NEAR(shell->local_euler_angles().z, 0.0f, 1e-4f);
  s.run_until(20.1);
  EXPECT_FALSE(s.alive(h));
  EXPECT_EQ(s.count("Follower"), 0);
}

TEST_F(OddEnemiesTest, BigBubbleRisesRocksSwellsAndBurstsIntoItsEnemy) {
  engine::GameObject& b = s.spawn("Bubble", {0, 0, 0});
  b.get_component<game::EnemyMoveBubble>()->big_bubble = true;
  const auto h = b.handle();
  engine::GameObject* shell = b.find_child("shell");
  s.run_until(2.0);
  EXPECT_NEAR(b.position().x, -2.0f, 0.05f);
  EXPECT_NEAR(b.position().y, 4.0f, 0.05f);
  EXPECT_NEAR(shell->local_euler_angles().z, 40.0f, 0.5f);  // rocks one way for 2 s ...
  s.run_until(2.95);
  EXPECT_NEAR(shell->local_euler_angles().z, 40.0f - 19.0f, 0.5f);  // ... then back
  EXPECT_EQ(shell->local_scale(), vec3(1.0f));
  s.run_until(3.1);
  EXPECT_NEAR(shell->local_scale().x, 1.05f, 1e-4f);

  // Follow it to the burst: the bubble goes in the frame its enemy appears, at its place.
  vec3 last = b.position();
  float full = 0;
  while (s.alive(h) && s.now() < 20.0) {
    last = b.position();
    full = shell->local_scale().x;
    s.frame();
  }
  ASSERT_LT(s.now(), 20.0);
  ASSERT_EQ(s.count("Follower"), 1);
  EXPECT_GE(full, 1.5f);
  EXPECT_LE(full, 3.0f + 0.05f);
  const int steps = static_cast<int>(std::lround((full - 1.0f) / 0.05f));
  EXPECT_NEAR(s.now(), 3.0 + 0.2 * (steps - 1) + 1.5, 0.05);
  const vec3 at = s.made_from("Follower").front()->position();
  EXPECT_NEAR(at.x, last.x, 0.05f);
  EXPECT_NEAR(at.y, last.y, 0.05f);
  EXPECT_NEAR(s.made_from("Follower").front()->local_euler_angles().z, 0.0f, 1e-4f);
}

TEST_F(OddEnemiesTest, BigBubbleStillSwellingAtTwentyLeavesWithoutItsEnemy) {
  engine::GameObject& b = s.spawn("Bubble", {0, 0, 0});
  b.get_component<game::EnemyMoveBubble>()->big_bubble = true;
  // A shell starting far below any bursting size: 80 steps or more, so the burst would come after 20 s.
  b.find_child("shell")->set_local_scale(vec3(-2.5f));
  const auto h = b.handle();
  s.run_until(19.9);
  ASSERT_TRUE(s.alive(h));
  EXPECT_GT(s.get(h)->find_child("shell")->local_scale().x, -2.5f);
  s.run_until(30.0);
  EXPECT_FALSE(s.alive(h));
  EXPECT_EQ(s.count("Follower"), 0);
}

// --- Insect -------------------------------------------------------------------------------------

TEST_F(OddEnemiesTest, InsectHomesAtThreeAndLandsExactlyOnANearShip) {
  engine::GameObject& ship = s.player({0, 0.02f, 0});
  engine::GameObject& near = s.spawn("Bug", {0.03f, 0, 0});
  engine::GameObject& far = s.spawn("Bug", {10, 0, 0});
  s.frames(2);  // the first frame of a run has no time
  EXPECT_EQ(near.position(), vec3(0, 0.02f, 0));
  s.run_until(1.0);
  EXPECT_EQ(near.position(), vec3(0, 0.02f, 0));
  EXPECT_NEAR(far.position().x, 7.0f, 0.06f);
  EXPECT_NEAR(far.position().y, 0.02f - 0.02f * (7.0f / 10.0f), 0.01f);

  // It follows the ship wherever it goes and never overshoots it.
  ship.set_position({4, 3, 0});
  s.run_until(3.0);
  EXPECT_LE(glm::distance(far.position(), vec3(4, 3, 0)), glm::distance(vec3(7, 0, 0), vec3(4, 3, 0)));
  s.run_until(5.0);
  EXPECT_EQ(far.position(), vec3(4, 3, 0));
}

TEST_F(OddEnemiesTest, InsectFacesTheShipThenBlendsItsAnglesTowardTheTargetNumbers) {
  s.player({0, 5, 0});
  engine::GameObject& bug = s.spawn("Bug", {10, 0, 0});
  s.frames(2);  // the first frame of a run has no time
  const vec3 p = bug.position();
  const float t = static_cast<float>(testing_support::kStep);
  const float phi = std::atan2(5.0f - p.y, 0.0f - p.x) * engine::kRad2Deg;
  // (0, 0, phi) blended toward the target's numbers (0, 5, 0) by dt.
  const vec3 want(0.0f, 5.0f * t, phi * (1.0f - t));
  const engine::quat expected = engine::euler(want);
  EXPECT_GT(std::abs(glm::dot(bug.rotation(), expected)), 1.0f - 1e-6f);
}

TEST_F(OddEnemiesTest, InsectSwitchesItsPictureEveryTenthFromOnePointOne) {
  engine::GameObject& bug = s.spawn("Bug", {10, 0, 0});
  engine::GameObject* img = bug.find_child("img");
  const std::pair<double, int> samples[] = {{0.05, 2}, {0.95, 2}, {1.05, 2}, {1.15, 3},
                                            {1.25, 2}, {1.35, 3}, {1.45, 2}, {2.05, 2}, {2.15, 3}};
  for (const auto& [t, material] : samples) {
    s.run_until(t);
    EXPECT_EQ(img->material, material) << "at " << t;
  }
}

// --- Column, lion, shell --------------------------------------------------------------------------

TEST_F(OddEnemiesTest, ColumnRisesForFiveSecondsThenSinksAndRisesByTurns) {
  for (const bool rolling : {false, true}) {
    SCOPED_TRACE(rolling ? "rolling" : "upright");
    EnemyScene fresh;
    fresh.load(kTemplates);
    engine::GameObject& c = fresh.spawn("Column", {3, 0, 0});
    c.get_component<game::EnemyMoveCloume>()->rorate_self = rolling;
    const std::pair<double, float> samples[] = {{2.5, 5.0f}, {4.9, 9.8f}, {7.5, 5.0f}, {9.9, 0.2f}, {14.9, 9.8f}};
    for (const auto& [t, y] : samples) {
      fresh.run_until(t);
      EXPECT_NEAR(c.position().y, y, 0.1f) << "at " << t;
      EXPECT_NEAR(c.position().x, 3.0f, 1e-4f);
      EXPECT_NEAR(c.position().z, 0.0f, 1e-4f);
    }
    EXPECT_EQ(std::abs(c.local_euler_angles().x) > 1.0f, rolling);
  }
}

TEST_F(OddEnemiesTest, LionWakesWithinTwentyTwoAndKeepsFiringAfterTheShipLeaves) {
  engine::GameObject& ship = s.player({30, 0, 0});
  s.spawn("Lion", {0, 0, 0});
  s.run_until(1.0);
  EXPECT_TRUE(shots.empty());
  ship.set_position({21.9f, 0, 0});
  s.run_until(1.5);
  EXPECT_FALSE(shots.empty());
  ship.set_position({200, 0, 0});
  s.frames(2);
  const size_t before = shots.size();
  s.run_until(2.5);
  EXPECT_GE(shots.size() - before, 55u);  // every frame of that second
}

TEST_F(OddEnemiesTest, ShellOpensItsLidStepByStepReleasesOnceAndGoesTwentyTwoSecondsLater) {
  engine::GameObject& ship = s.player({30, 0, 0});
  engine::GameObject& shell = s.spawn("Shell", {0, 1, 0});
  const auto h = shell.handle();
  engine::GameObject* lid = shell.find_child("lid");
  s.run_until(1.0);
  EXPECT_NEAR(lid->local_euler_angles().x, 300.0f, 1e-3f);  // closed while the ship is far
  ship.set_position({16.9f, 0, 0});
  const double woke = s.now();
  std::vector<float> angles;
  while (s.count("Follower") == 0 && s.now() < 5.0) {
    s.frame();
    angles.push_back(lid->local_euler_angles().x);
  }
  ASSERT_EQ(s.count("Follower"), 1);
  const double released = s.now();
  // One degree a step (60 a second over a 60th), a step every 0.03 s on a 60th frame: two frames.
  EXPECT_NEAR(angles.back(), 271.0f, 1.01f);
  EXPECT_LE(angles.back(), 271.0f);
  EXPECT_NEAR(released - woke, 0.02 + 29 * (2.0 / 60.0), 0.1);
  for (size_t i = 1; i < angles.size(); ++i) EXPECT_LE(angles[i], angles[i - 1] + 1e-3f);
  EXPECT_NEAR(s.made_from("Follower").front()->position().y, 1.0f, 1e-4f);

  s.run_until(released + 21.9);
  EXPECT_TRUE(s.alive(h));
  EXPECT_EQ(s.count("Follower"), 1);  // once only
  s.run_until(released + 22.1);
  EXPECT_FALSE(s.alive(h));
}

struct LidCase {
  const char* name;
  float lid_x;
  double frame;
};

TEST_F(OddEnemiesTest, ShellLidReleasesAtOnceWhenOpenAndNeverSwingsThroughOnLongFrames) {
  const LidCase cases[] = {
      {"lid at 0", 0.0f, testing_support::kStep},
      {"slow frames", 303.0f, 0.1},  // six degrees a step: 273 would turn to 267, past the fold at 270
  };
  for (const LidCase& c : cases) {
    SCOPED_TRACE(c.name);
    EnemyScene fresh;
    fresh.load(kTemplates);
    fresh.player({0, 0, 0});
    engine::GameObject& shell = fresh.spawn("Shell", {0, 0, 0});
    engine::GameObject* lid = shell.find_child("lid");
    lid->set_local_euler_angles({c.lid_x, 0, 0});
    int frames = 0;
    while (fresh.count("Follower") == 0 && frames < 400) {
      fresh.e.frame(c.frame);
      ++frames;
    }
    ASSERT_EQ(fresh.count("Follower"), 1);
    if (c.lid_x == 0.0f) {
      EXPECT_LE(frames, 5);  // woken in the first frame, opened 0.02 s after the next
      EXPECT_NEAR(lid->local_euler_angles().x, 0.0f, 1e-3f);
    } else {
      const float x = lid->local_euler_angles().x;
      EXPECT_GE(x, 270.0f);
      EXPECT_LE(x, 271.0f);
      EXPECT_GT(std::abs(glm::dot(lid->local_rotation(), engine::euler(x, 0, 0))), 1.0f - 1e-6f);
    }
  }
}

// --- Walls --------------------------------------------------------------------------------------

TEST_F(OddEnemiesTest, WallMoveDriftsThroughARemovalZoneAndGoesOnlyAtSixty) {
  s.zone("DeadZone", {3, 0, 0}, {1, 10});
  engine::GameObject& w = s.spawn("Wall", {5, 0, 0});
  const auto h = w.handle();
  s.run_until(59.9);
  ASSERT_TRUE(s.alive(h));
  EXPECT_NEAR(w.position().x, 5.0f - 1.4f * 59.9f, 0.05f);
  s.run_until(60.1);
  EXPECT_FALSE(s.alive(h));
}

struct SliderCase {
  const char* name;
  bool reverse;
  float start_y;
  bool ship;
  float rest_min, rest_max;
};

TEST_F(OddEnemiesTest, WallUpDnWaitsForTheShipAndStopsAtItsLimit) {
  const SliderCase cases[] = {
      {"up", false, 0.0f, true, 6.0f, 6.0f + 6.5f / 60.0f + 1e-4f},
      {"down", true, 0.0f, true, -6.0f - 6.5f / 60.0f - 1e-4f, -6.0f},
      {"already above its limit", false, 8.0f, true, 8.0f, 8.0f},
      {"no ship", false, 0.0f, false, 0.0f, 0.0f},
  };
  for (const SliderCase& c : cases) {
    SCOPED_TRACE(c.name);
    EnemyScene fresh;
    fresh.load(kTemplates);
    engine::GameObject* ship = c.ship ? &fresh.player({30, 0, 0}) : nullptr;
    engine::GameObject& w = fresh.spawn("Slider", {0, c.start_y, 0});
    w.get_component<game::WallUpDn>()->reverse_flg = c.reverse;
    fresh.run_until(1.0);
    EXPECT_EQ(w.position().y, c.start_y);  // waits while the ship is 30 away
    if (ship) ship->set_position({14.0f, c.start_y, 0});
    fresh.run_until(1.5);
    if (c.rest_min != c.rest_max) {
      EXPECT_NE(w.position().y, c.start_y);
    }
    fresh.run_until(4.0);
    EXPECT_GE(w.position().y, c.rest_min);
    EXPECT_LE(w.position().y, c.rest_max);
    EXPECT_EQ(w.position().x, 0.0f);
  }
}

}  // namespace

namespace {

// ---- removal zones and the spinner

// A removal zone sweeping over each one as it stands: the enemies leave at once, the walls and the
// spinner stay (they answer no contact).
TEST(OddEnemiesRemovalTest, RemovalZonesTakeTheEnemiesButNotTheWallsOrTheSpinner) {
  const std::pair<const char*, bool> kinds[] = {
      {"EnemyMoai1", true},      {"EnemyMoveBubble", true}, {"EnemyMoveBug", true},
      {"EnemyMoveCloume", true}, {"EnemyMoveLion", true},   {"EnemyMoveShell", true},
      {"WallMove", false},       {"WallUpDn", false},       {"ObjRotate", false},
  };
  for (const auto& [kind, removed] : kinds) {
    SCOPED_TRACE(kind);
    EnemyScene t;
    t.load(std::string("[Thing]\ncolliders = [{ circle = 0.5, trigger = true }]\n[Thing.") + kind + "]\n");
    t.player({0, -60, 0});
    const auto h = t.spawn("Thing", {0, 0, 0}).handle();
    engine::GameObject& zone = t.zone("DeadZone", {0, 20, 0}, {4, 4});
    t.run_until(0.5);
    ASSERT_TRUE(t.alive(h));
    zone.set_position(t.get(h)->position());
    t.frames(2);
    EXPECT_EQ(t.alive(h), !removed);
  }
}

TEST(OddEnemiesRemovalTest, SpinnerTurnsItsPartAboutItsOwnZAtItsSpeed) {
  EnemyScene t;
  t.load(R"(
[Spinner]
[Spinner.parts.blade]
rotation = [90, 0, 0]
[Spinner.ObjRotate]
Obj = "blade"
speed_rotation = -30.0
)");
  engine::GameObject& spinner = t.spawn("Spinner", {0, 0, 0});
  engine::GameObject& blade = *spinner.find_child("blade");
  t.run_until(2.0);
  // 60 degrees the negative way about the blade's own z, which its tilt lays along the world's -y.
  EXPECT_TRUE(testing_support::near(blade.right(), vec3(0.5f, 0, -0.8660254f), 2e-3f)) << blade.right().x;
  EXPECT_TRUE(testing_support::near(spinner.right(), vec3(1, 0, 0), 1e-5f));
}

}  // namespace
