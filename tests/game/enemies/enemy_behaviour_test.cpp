// The conventions every enemy shares, through a minimal enemy built on them.

#include "game/enemies/enemy_behaviour.h"

#include <gtest/gtest.h>

#include "enemy_scene.h"

namespace {

using testing_support::EnemyScene;

// Flies left along its own x axis and removes itself after its lifetime.
class TestFlyer : public game::EnemyBehaviour {
 public:
  int Lifetime = 3;
  int touches = 0;
  static void describe(engine::Describe<TestFlyer>& d) { d.field("Lifetime", &TestFlyer::Lifetime); }
  void start() override { remove_after(Lifetime); }
  // The arguments are speeds in units per second, so one second of flight covers 6 units.
  void update() override { move_by(-6.0f, 0.0f); }
  void touched(const engine::Contact&) override { ++touches; }
};

struct EnemyBehaviourTest : ::testing::Test {
  EnemyScene s;
  EnemyBehaviourTest() {
    // The type must be registered before the load, because the template text refers to it by name.
    s.e.registry().add<TestFlyer>("TestFlyer");
    s.load(R"(
[Flyer]
colliders = [{ circle = 0.5, trigger = true }]
[Flyer.TestFlyer]
)");
  }
};

TEST_F(EnemyBehaviourTest, MovesInItsOwnFrameAndLeavesSilentlyAfterItsLifetime) {
  engine::GameObject& f = s.spawn("Flyer", {10, 0, 0});
  f.set_rotation(engine::euler(0, 0, 90));  // own -x now points down
  const auto h = f.handle();
  s.run_until(1.0);
  ASSERT_TRUE(s.alive(h));
  EXPECT_NEAR(s.get(h)->position().x, 10.0f, 1e-3f);
  EXPECT_NEAR(s.get(h)->position().y, -6.0f, 0.15f);
  s.run_until(3.1);
  EXPECT_FALSE(s.alive(h));
}

TEST_F(EnemyBehaviourTest, ARemovalZoneTakesItAtOnceAndOtherTagsReachTheEnemy) {
  s.zone("Scene", {7, 0, 0}, {1, 10});
  s.zone("DeadZone", {3, 0, 0}, {1, 10});
  engine::GameObject& f = s.spawn("Flyer", {10, 0, 0});
  const auto h = f.handle();
  auto* flyer = f.get_component<TestFlyer>();
  // The flyer's edge meets the "Scene" zone when its centre is at x = 8, after about 0.33 s, and
  // the removal zone at x = 4, after 1 s. At 0.8 s it is near 5.2, between the two.
  s.run_until(0.8);
  ASSERT_TRUE(s.alive(h));
  EXPECT_EQ(flyer->touches, 1);
  // This is well short of the 3 s lifetime, so only the zone can have removed it.
  s.run_until(1.3);
  EXPECT_FALSE(s.alive(h));
}

}  // namespace
