// Boss 4's ice shell and its two weapon rotations against its step machine, and boss 7's approach
// and its random choice between a laser pair and a single shot.

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "boss_scene.h"
#include "game/bosses/boss4_move.h"
#include "game/bosses/boss7_move.h"
#include "helpers/math_asserts.h"

namespace game {
namespace {

using engine::vec3;

// B4 lists no launchers, so its test reads the slot asked for rather than shots. B7's three
// launchers each fire a differently named template, which lets times_of tell left laser, right
// laser and single shot apart. The texture numbers 2 and 3 are the values the eye's material is
// compared with.
constexpr const char* kTemplates = R"(
[B4]
tag = "Enemy"
[B4.WeaponControllerEnemy]
[B4.parts.ice]
scale = [100, 10, 100]
[B4.parts.body]
active = false
[B4.Boss4Move]
Ice_Trans = "ice"
Boady_Trans = "body"

[Laser0]
[Laser1]
[Single]
[B7]
tag = "Enemy"
[B7.WeaponControllerEnemy]
WeaponLists = ["gunL", "gunR", "mouth"]
[B7.parts.gunL.WeaponLauncherEnemy]
NormalGun = "Laser0"
InfinityAmmo = true
[B7.parts.gunR.WeaponLauncherEnemy]
NormalGun = "Laser1"
InfinityAmmo = true
[B7.parts.mouth.WeaponLauncherEnemy]
NormalGun = "Single"
InfinityAmmo = true
[B7.parts.eyeL]
[B7.parts.eyeR]
[B7.Boss7Move]
eyeL = "eyeL"
eyeR = "eyeR"
Ice_texutre = 2
Red_texture = 3
)";

class Boss4Boss7Test : public ::testing::Test {
 protected:
  void SetUp() override { scene.load(kTemplates); }
  engine::GameObject& spawn(const char* name, vec3 at) {
    engine::GameObject& o = scene.spawn(name, at);
    scene.frame();  // the first frame: the boss starts at game time 0
    return o;
  }
  testing_support::BossScene scene;
};

TEST_F(Boss4Boss7Test, Boss4ShedsItsShellAtTheTwentiethReductionAndStopsInStepTwoAtSixSeconds) {
  engine::GameObject& boss = spawn("B4", vec3(21, 0, 0));
  auto* b4 = boss.get_component<Boss4Move>();
  engine::GameObject* ice = boss.find_child("ice");
  engine::GameObject* body = boss.find_child("body");
  // Twenty reductions take x from 100 to 90, 0.5 each, so 90.5 here means 19 are done. Halves are
  // exact in a float; y loses 0.1 each time, which is not, hence its looser check below.
  scene.run_to(2.85);
  EXPECT_TRUE(ice->active_self());
  EXPECT_FLOAT_EQ(ice->local_scale().x, 90.5f);
  scene.run_to(2.9);
  EXPECT_FALSE(ice->active_self()) << "x reached exactly 90 on the 20th reduction";
  EXPECT_FLOAT_EQ(ice->local_scale().x, 90.0f);
  EXPECT_NEAR(ice->local_scale().y, 8.0f, 1e-4f);
  EXPECT_TRUE(body->active_self());
  EXPECT_EQ(b4->e_style, 2);

  // Frames are 1/60 s apart, so run_to(5.48) stops at 329/60 = 5.483, the last frame before 5.5.
  // The 8.08 and 8.1 pair below works the same way.
  scene.run_to(5.48);
  EXPECT_EQ(b4->move_step, 1);
  scene.run_to(5.5);
  EXPECT_EQ(b4->move_step, 3);
  scene.run_to(6.0);
  EXPECT_EQ(b4->move_step, 2) << "the setter from the start overrides step 3";
  const vec3 stopped = boss.position();
  scene.run_to(8.08);
  EXPECT_TRUE(testing_support::near(boss.position(), stopped)) << "stands still until step 4";
  scene.run_to(8.1);
  EXPECT_EQ(b4->move_step, 4);
  EXPECT_TRUE(b4->is_start_shoot);
}

TEST_F(Boss4Boss7Test, Boss4AsksOneSlotAFrameZeroToThreeInTheIceThenFourToTwelveForEver) {
  engine::GameObject& boss = spawn("B4", vec3(21, 0, 0));
  auto* guns = boss.get_component<WeaponControllerEnemy>();
  std::vector<int> asked;
  scene.run_to(20.0, [&] { asked.push_back(guns->CurrentWeapon); });
  size_t switched = 0;
  for (size_t i = 1; i < asked.size(); ++i) {
    const int prev = asked[i - 1], now = asked[i];
    // The change to slot 4 may come from any of slots 0..3, but it is excused just once: a second
    // jump would be held to the rule below and fail.
    if (prev <= 3 && now == 4 && !switched) {
      switched = i;
      continue;
    }
    // Both rounds wrap: 3 goes to (3 + 1) % 4 = 0, and 12 goes back to 4.
    const int want = prev <= 3 ? (prev + 1) % 4 : (prev == 12 ? 4 : prev + 1);
    ASSERT_EQ(now, want) << "frame " << i;
  }
  // The index counts from the first sample rather than from time 0, so the tolerance leaves room
  // for one frame, 0.0167 s.
  EXPECT_NEAR(static_cast<double>(switched) / 60.0, 2.9, 0.02);
  for (size_t i = switched; i < asked.size(); ++i) ASSERT_GE(asked[i], 4);
}

TEST_F(Boss4Boss7Test, Boss7KeepsOneFireWeaponPendingWithItsDelaysAndEyeColours) {
  engine::GameObject& boss = spawn("B7", vec3(42, -9, 0));
  auto* b7 = boss.get_component<Boss7Move>();
  engine::GameObject* eye = boss.find_child("eyeL");
  double arrived = 0;
  scene.run_to(30.0, [&] {
    if (b7->move_step != 2) return;
    if (arrived == 0) arrived = scene.now();
    // A failed ASSERT inside the lambda leaves only that call; the run itself goes on to 30 s.
    ASSERT_TRUE(b7->is_scheduled("Fire_Weapon"));
    const bool red = b7->switch_weapon <= 2;
    // The eyes are checked from the first frame after the opening second, since no weapon has been
    // chosen before then.
    if (scene.now() > arrived + 1.01) {
      ASSERT_EQ(eye->material, red ? 3 : 2);
    }
  });
  EXPECT_EQ(boss.position(), vec3(21, -9, 0));
  EXPECT_NEAR(arrived, 7.0, 0.02) << "21 units at 3 units/s";

  // The choices from what fired: a single shot at its choice, a laser pair 0.8 s after it.
  const std::vector<double> singles = scene.times_of("Single"), left = scene.times_of("Laser0"),
                            right = scene.times_of("Laser1");
  ASSERT_EQ(left, right) << "the pair fires together";
  ASSERT_FALSE(singles.empty());
  ASSERT_FALSE(left.empty());
  std::vector<std::pair<double, bool>> choices;  // (time, laser)
  for (double t : singles) choices.emplace_back(t, false);
  // Taking off the 0.8 s turns a firing time back into its choice time. A laser chosen in the last
  // 0.8 s of the run has not fired and is missing, but it could only be the last choice, so no gap
  // is distorted.
  for (double t : left) choices.emplace_back(t - 0.8, true);
  // Singles and lasers were appended as two separate runs; the gaps below need them merged in time
  // order.
  std::sort(choices.begin(), choices.end());
  EXPECT_NEAR(choices.front().first, arrived + 1.0, 1e-6) << "nothing for the first second";
  // After the first choice each gap is fixed by the choice before it.
  for (size_t i = 1; i < choices.size(); ++i) {
    // A laser chosen at 10.0 fires at 10.8 and the next choice comes at 13.0; a single chosen at
    // 10.0 is followed by a choice at 10.8.
    EXPECT_NEAR(choices[i].first - choices[i - 1].first, choices[i - 1].second ? 3.0 : 0.8, 1e-6) << "choice " << i;
  }
}

}  // namespace
}  // namespace game
