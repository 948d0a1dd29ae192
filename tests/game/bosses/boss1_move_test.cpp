// Zone 1's boss and the step machine every boss shares: the entry, the two passes and the rest
// after them, the freeze of a pause, and the silent removal by a removal zone.

#include "game/bosses/boss1_move.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "boss_scene.h"
#include "engine/core/content_error.h"
#include "helpers/math_asserts.h"

namespace game {
namespace {

using engine::vec3;

constexpr const char* kTemplates = R"(
[Wreck]

[Boss]
tag = "Enemy"
colliders = [{ circle = 2.0, trigger = true }]
[Boss.parts.craft]
[Boss.Boss1Move]
craft = "craft"
[Boss.DamageManager]
HP = 100
Effect = "Wreck"

[Zone]
tag = "DeadZone"
colliders = [{ box = [4, 4], trigger = true }]
)";

class Boss1MoveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.load(kTemplates);
    boss_object = &scene.spawn("Boss", vec3(25, 0, 0));
    boss_object->set_tag("Enemy");
    boss = boss_object->get_component<Boss1Move>();
    craft = boss_object->find_child("craft");
    scene.frame();  // the first frame: the boss starts at game time 0
  }
  // The craft's tilt about its own x axis, in degrees (-180..180).
  float tilt() const { return engine::delta_angle(0.0f, engine::euler_angles(craft->local_rotation()).x); }

  testing_support::BossScene scene;
  engine::GameObject* boss_object = nullptr;
  Boss1Move* boss = nullptr;
  engine::GameObject* craft = nullptr;
};

TEST_F(Boss1MoveTest, EntersFourteenUnitsInSevenSecondsThenStartsTilting) {
  scene.run_to(7.0);
  EXPECT_TRUE(testing_support::near(boss_object->position(), vec3(11, 0, 0), 1e-3f));
  EXPECT_EQ(boss->move_step, 2);
  EXPECT_EQ(boss->repeat_t, 2);
  scene.run_to(7.5);
  EXPECT_TRUE(testing_support::near(boss_object->position(), vec3(11, 0, 0), 1e-3f)) << "step 2 only tilts";
  EXPECT_NEAR(tilt(), -7.0f, 0.05f);
}

TEST_F(Boss1MoveTest, FliesTwoPassesWithARestBetweenThenHangsInItsLastStep) {
  // When each step is entered, pass by pass, and where the boss and its craft are then.
  std::map<int, double> first, second;
  vec3 at16[2];
  float tilt16[2] = {0, 0};
  int last = boss->move_step;
  scene.run_to(150.0, [&] {
    if (boss->move_step == last) return;
    last = boss->move_step;
    const bool again = boss->repeat_t > 2;
    (again ? second : first)[last] = scene.now();
    if (last == 16) {
      at16[again] = boss_object->position();
      tilt16[again] = tilt();
    }
  });
  // Delays from the table: step n+1 begins this long after step n.
  const double delays[] = {0, 0, 1.4, 2.6, 2.8, 3.5, 1.4, 2.4, 10, 3, 1.4, 3, 4, 1.4, 8, 2};
  double t = 7.0;
  for (int step = 2; step <= 16; ++step) {
    t += delays[step - 1] * (step > 2);
    EXPECT_NEAR(first[step], t, 1e-6) << "step " << step;
    EXPECT_NEAR(second[step], t + 46.9 + 12.0, 1e-6) << "step " << step << " of the second pass";
  }
  EXPECT_NEAR(first[16], 53.9, 1e-6);
  // One pass leaves the craft level and the boss a little up and to the left.
  EXPECT_NEAR(tilt16[0], 0.0f, 0.05f);
  EXPECT_NEAR(tilt16[1], 0.0f, 0.05f);
  EXPECT_TRUE(testing_support::near(at16[1] - at16[0], vec3(-1.4f, 0.3f, 0), 1e-2f));
  // After the second pass nothing more is scheduled: the boss stays in step 16, standing still.
  EXPECT_EQ(boss->move_step, 16);
  EXPECT_FALSE(boss->is_scheduled());
  EXPECT_TRUE(testing_support::near(boss_object->position(), at16[1]));
}

TEST_F(Boss1MoveTest, APauseFreezesMotionAndSteps) {
  scene.run_to(3.0);
  const vec3 before = boss_object->position();
  scene.e.time().set_time_scale(0.0f);
  scene.frames(600);  // ten seconds of frames with the game stopped
  EXPECT_TRUE(testing_support::near(boss_object->position(), before));
  EXPECT_EQ(boss->move_step, 1);
  scene.e.time().set_time_scale(1.0f);
  scene.run_to(6.98);
  EXPECT_EQ(boss->move_step, 1);
  scene.run_to(7.0);
  EXPECT_EQ(boss->move_step, 2) << "the 7 s count only game time";
}

TEST_F(Boss1MoveTest, ARemovalZoneTakesTheBossWithoutADeath) {
  scene.spawn("Zone", vec3(19, 0, 0));
  scene.run_to(2.0);  // the boss's edge meets the zone's about a second in
  EXPECT_EQ(scene.count("Boss"), 0);
  EXPECT_EQ(scene.count("Wreck"), 0) << "a removal leaves no death explosion";
}

TEST(BossPartTest, APartTheTemplateDoesNotHaveFailsToLoadNamingWhere) {
  testing_support::BossScene scene;
  try {
    scene.load("[Broken]\n[Broken.parts.craft]\n[Broken.Boss1Move]\ncraft = \"wing\"\n");
    FAIL() << "loaded";
  } catch (const engine::ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("weapons_test.toml:4:"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("wing"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace game
