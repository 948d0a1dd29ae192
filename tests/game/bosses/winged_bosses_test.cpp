// The winged bosses: boss 3's first burst and its mouths and its repetitions that keep it in reach,
// boss 5's quiet sweeps, and boss 6's
// flights to exact points, its wait for the ship, a lost wing, and a weapon cycle that never
// multiplies.

#include <gtest/gtest.h>

#include <algorithm>

#include "boss_scene.h"
#include "game/bosses/boss6_move.h"
#include "game/bosses/winged_boss.h"
#include "helpers/math_asserts.h"

namespace game {
namespace {

using engine::vec3;

// Three launchers, slots 0..2, each firing its own shot so the tests can tell them apart.
constexpr const char* kTemplates = R"(
[Shot0]
[Shot1]
[Shot2]

[B3]
tag = "Enemy"
[B3.WeaponControllerEnemy]
WeaponLists = ["gun0", "gun1"]
[B3.parts.gun0.WeaponLauncherEnemy]
NormalGun = "Shot0"
InfinityAmmo = true
[B3.parts.gun1.WeaponLauncherEnemy]
NormalGun = "Shot1"
InfinityAmmo = true
[B3.parts.Wing1]
[B3.parts.Wing2]
[B3.parts.Mouth0]
[B3.parts.Mouth1]
[B3.Boss3Move]
Wing1 = "Wing1"
Wing2 = "Wing2"
Mouth0 = "Mouth0"
Mouth1 = "Mouth1"

[B5]
tag = "Enemy"
[B5.WeaponControllerEnemy]
WeaponLists = ["gun0", "gun1"]
[B5.parts.gun0.WeaponLauncherEnemy]
NormalGun = "Shot0"
InfinityAmmo = true
[B5.parts.gun1.WeaponLauncherEnemy]
NormalGun = "Shot1"
InfinityAmmo = true
[B5.Boss5Move]

[B6]
tag = "Enemy"
[B6.WeaponControllerEnemy]
WeaponLists = ["gun0", "gun1", "gun2"]
[B6.parts.gun0.WeaponLauncherEnemy]
NormalGun = "Shot0"
InfinityAmmo = true
[B6.parts.gun1.WeaponLauncherEnemy]
NormalGun = "Shot1"
InfinityAmmo = true
[B6.parts.gun2.WeaponLauncherEnemy]
NormalGun = "Shot2"
InfinityAmmo = true
[B6.parts.Wing1]
[B6.parts.Wing2]
[B6.Boss6Move]
Wing1 = "Wing1"
Wing2 = "Wing2"
)";

class WingedBossesTest : public ::testing::Test {
 protected:
  void SetUp() override { scene.load(kTemplates); }
  engine::GameObject& spawn(const char* name, vec3 at) {
    engine::GameObject& o = scene.spawn(name, at);
    scene.frame();  // the first frame: the boss starts at game time 0
    return o;
  }
  static bool within(const std::vector<double>& times, double from, double to) {
    return std::all_of(times.begin(), times.end(), [&](double t) { return t > from - 1e-6 && t <= to + 1e-6; });
  }

  testing_support::BossScene scene;
};

TEST_F(WingedBossesTest, Boss3FiresSlotZeroFromSevenToElevenThenSlotOneBehindTheSecondMouth) {
  engine::GameObject& boss = spawn("B3", vec3(29, 0, 0));
  engine::GameObject* mouth0 = boss.find_child("Mouth0");
  engine::GameObject* mouth1 = boss.find_child("Mouth1");
  EXPECT_TRUE(mouth0->active_self());
  EXPECT_FALSE(mouth1->active_self());
  scene.run_to(11.4);
  EXPECT_FALSE(mouth0->active_self());
  EXPECT_TRUE(mouth1->active_self());
  scene.run_to(14.4);

  const std::vector<double> slot0 = scene.times_of("Shot0"), slot1 = scene.times_of("Shot1");
  ASSERT_FALSE(slot0.empty());
  ASSERT_FALSE(slot1.empty());
  EXPECT_TRUE(within(slot0, 7.0, 11.0));
  EXPECT_LT(slot0.front(), 7.05);
  EXPECT_GT(slot0.back(), 10.7);
  EXPECT_TRUE(within(slot1, 11.8, 13.8)) << "0.8 s of quiet, then 2 s of slot 1";
  EXPECT_LT(slot1.front(), 11.85);
  EXPECT_GT(slot1.back(), 13.5);
  EXPECT_TRUE(mouth0->active_self()) << "the first mouth is back for the next slot-0 burst";
  EXPECT_FALSE(mouth1->active_self());
}

TEST_F(WingedBossesTest, Boss3ComesBackToTheSamePlaceEveryRepetitionOfItsSteps) {
  // Steps 12..18 begin 45.2 s after the start and repeat every 42 s: each repetition starts where
  // the last one did, at x 6.2 (from x 29), so the bird stays in the view for as long as it lives.
  engine::GameObject& boss = spawn("B3", vec3(29, 0, 0));
  auto* b3 = boss.get_component<Boss3Move>();
  std::vector<vec3> starts;
  float rightmost = -1e9f;
  int last = b3->move_step;
  scene.run_to(45.2 + 3 * 42 + 1, [&] {
    if (b3->move_step == 12 && last != 12) starts.push_back(boss.position());
    last = b3->move_step;
    if (b3->move_step > 1) rightmost = std::max(rightmost, boss.position().x);
  });
  ASSERT_EQ(starts.size(), 4u);
  for (const vec3& at : starts) {
    EXPECT_NEAR(at.x, 6.2f, 0.2f);
    EXPECT_NEAR(at.y, -0.7f, 0.2f);
  }
  EXPECT_LT(rightmost, 22.5f) << "once in, never further right than its climb out of the dive takes it";
}

TEST_F(WingedBossesTest, Boss5NeverFiresInItsSweepsOfStepsSixteenAndSeventeen) {
  engine::GameObject& boss = spawn("B5", vec3(22.5, 0, 0));
  auto* b5 = boss.get_component<Boss5Move>();
  int shots_in_sweeps = 0, shots_elsewhere = 0, firing_frames_in_sweeps = 0;
  size_t seen = 0;
  // A frame fires in the step it began with: its step setters run after the frame hooks.
  bool sweep = false;
  scene.run_to(165.0, [&] {  // steps 16 and 17 come at 62.6..78.6, 102.6..118.6 and 142.6..158.6
    for (; seen < scene.spawns.size(); ++seen) (sweep ? shots_in_sweeps : shots_elsewhere) += 1;
    sweep = b5->move_step == 16 || b5->move_step == 17;
    firing_frames_in_sweeps += sweep && b5->is_start_shoot;
  });
  EXPECT_GT(firing_frames_in_sweeps, 0) << "the cycle asked for fire during the sweeps";
  EXPECT_EQ(shots_in_sweeps, 0);
  EXPECT_GT(shots_elsewhere, 100);
}

class Boss6Test : public WingedBossesTest {
 protected:
  void SetUp() override {
    WingedBossesTest::SetUp();
    capture = std::make_unique<engine::LogCapture>(scene.e.log());
    boss = &spawn("B6", vec3(22.5, 0, -1));
    b6 = boss->get_component<Boss6Move>();
  }
  // Runs until the boss enters `step`; fails after `limit` seconds.
  void until_step(int step, double limit) {
    const double end = scene.now() + limit;
    while (b6->move_step != step && scene.now() < end) scene.frame();
    ASSERT_EQ(b6->move_step, step) << "by " << scene.now();
  }
  std::unique_ptr<engine::LogCapture> capture;
  engine::GameObject* boss = nullptr;
  Boss6Move* b6 = nullptr;
};

TEST_F(Boss6Test, LandsExactlyOnEachTargetAndWaitsWhileTheShipIsAway) {
  until_step(2, 12.0);
  EXPECT_EQ(boss->position(), vec3(-12, 0, -1)) << "the crossing ends exactly on the left edge";
  const double chase_began = scene.now();

  // No ship: it holds still. The ship appears: it follows at 2 units/s. The ship is lost: it waits.
  scene.frames(60);
  EXPECT_EQ(boss->position(), vec3(-12, 0, -1));
  engine::GameObject& ship = scene.tagged("Player", vec3(-4, 6, 0));
  scene.frames(60);
  EXPECT_EQ(b6->Playertarget, ship.handle());
  const vec3 chased = boss->position();
  EXPECT_NEAR(glm::length(chased - vec3(-12, 0, -1)), 2.0f, 0.05f);
  ship.set_active(false);
  scene.frames(60);
  EXPECT_EQ(boss->position(), chased);
  ship.set_active(true);
  ship.set_position(vec3(-10, 1, 0));
  scene.frames(300);
  EXPECT_EQ(boss->position(), vec3(-10, 1, -1)) << "caught up exactly, keeping its own depth";

  until_step(3, 17.0);
  EXPECT_NEAR(scene.now() - chase_began, 16.0, 1e-6);
  until_step(4, 15.0);
  EXPECT_NEAR(engine::euler_angles(boss->rotation()).z, 180.0f, 0.1f) << "upside down";
  // The triangle, corner by corner, each landed on exactly.
  until_step(5, 10.0);
  EXPECT_EQ(boss->position(), vec3(5, 6, -1));
  until_step(6, 10.0);
  EXPECT_EQ(boss->position(), vec3(-5, -5, -1));
  until_step(3, 10.0);
  EXPECT_EQ(boss->position(), vec3(-12, 6, -1));
  scene.frame();
  EXPECT_EQ(b6->move_step, 4) << "the roll is done: straight on round the triangle";
  std::vector<std::string> steps;
  for (const engine::LogEntry& e : capture->entries()) steps.push_back(e.message);
  EXPECT_EQ(steps, (std::vector<std::string>{"steps=4", "steps=5", "steps=6", "steps=3", "steps=4"}));
}

TEST_F(Boss6Test, ALostWingIsSkippedAndTheOtherFlapsOn) {
  engine::GameObject* wing1 = boss->find_child("Wing1");
  engine::GameObject* wing2 = boss->find_child("Wing2");
  scene.e.destroy(*wing1);
  scene.frames(60);
  EXPECT_EQ(scene.e.get(b6->Wing1.handle), nullptr);
  EXPECT_NEAR(engine::euler_angles(wing2->local_rotation()).x, 25.0f, 0.5f);
  EXPECT_LT(boss->position().x, 22.0f) << "still flying";
}

TEST_F(Boss6Test, NeverRunsMoreThanOneWeaponCycle) {
  scene.tagged("Player", vec3(0, 0, 0));
  until_step(3, 35.0);
  // One cycle: while the next slot-0 round waits, neither branch of the last one is still out; and
  // rounds come no closer than 3 s + 0.8 s + 2 s + 0.8 s apart.
  int rounds = 0, bursts1 = 0, bursts2 = 0;
  bool overlapped = false;
  double last_round = -100;
  int last_type = -1;
  bool last_on = false;
  const double end = scene.now() + 400.0;
  while (scene.now() < end && !overlapped) {  // a multiplying cycle doubles each round: stop at once
    scene.frame();
    if (b6->is_scheduled("LaunchWeapon0")) {
      overlapped = b6->is_scheduled("Pre_LaunchWeapon1") || b6->is_scheduled("LaunchWeapon1") ||
                   b6->is_scheduled("LaunchWeapon2") || b6->is_scheduled("Pre_LaunchWeapon0");
    }
    const bool on = b6->is_start_shoot;
    if (on && (!last_on || b6->weapon_type != last_type)) {
      if (b6->weapon_type == 0) {
        EXPECT_GE(scene.now() - last_round, 6.6 - 1e-6);
        last_round = scene.now();
        ++rounds;
      }
      bursts1 += b6->weapon_type == 1;
      bursts2 += b6->weapon_type == 2;
    }
    last_on = on;
    last_type = b6->weapon_type;
  }
  EXPECT_FALSE(overlapped);
  EXPECT_GE(rounds, 400 / 11);
  EXPECT_LE(rounds, 400 / 6.6 + 1);
  EXPECT_GE(bursts1, rounds - 1);
  EXPECT_GE(bursts2, rounds - 1);
  EXPECT_FALSE(scene.times_of("Shot2").empty());
}

}  // namespace
}  // namespace game
