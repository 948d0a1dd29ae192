// The player's projectile movers, one physics step at a time, and the enemies' aimed shot.

#include "game/weapons/bullet_mover.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "game/weapons/damage.h"
#include "game/weapons/mover_bullet_missle.h"
#include "game/weapons/mover_enemy_bullet1.h"
#include "helpers/math_asserts.h"
#include "weapon_scene.h"

namespace game {
namespace {

using engine::vec3;
using testing_support::near;

constexpr float kDt = 1.0f / 60.0f;

constexpr const char* kShots = R"(
[Bullet]
body = { kinematic = true }
[Bullet.MoverBullet1]
Speed = 30
SpeedMax = 33
SpeedMult = 60
Lifetime = 2

[Still]
[Still.MoverBullet1]
Lifetime = 0.5

[Double]
body = { kinematic = true }
[Double.MoverBulletDouble]
Speed = 60
SpeedMult = 0

[Laser]
body = { kinematic = true }
[Laser.MoverLaser2]
Lifetime = 5

[Boom]

[Missile]
tag = "Bullet"
body = { kinematic = true }
colliders = [{ circle = 0.3, trigger = true }]
[Missile.parts.body]
[Missile.MoverBulletMissle]
Speed = 6
change_t = 0.5
Lifetime = 5
missle = "body"
[Missile.Damage]
Effect = "Boom"

[Aimed]
body = { kinematic = true }
[Aimed.MoverEnemyBullet1]
bulletspeed = 6
)";

class MoversTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.load(kShots);
    scene.frame();  // the first frame has no time in it
  }
  // Spawns and runs the frame in which it starts (which also holds one physics step).
  engine::GameObject& launch(const char* name, vec3 at = vec3(0.0f), engine::quat rotation = engine::quat(1, 0, 0, 0)) {
    engine::GameObject& o = scene.e.instantiate(name, at, rotation);
    handle = o.handle();
    return o;
  }
  engine::GameObject* live() const { return scene.e.get(handle); }

  testing_support::WeaponScene scene;
  engine::ObjectHandle handle;
};

TEST_F(MoversTest, StraightShotMovesAlongItsOwnXAndAcceleratesToItsCap) {
  // Turned a quarter about z, its flight axis is world +y.
  engine::GameObject& shot = launch("Bullet", vec3(1, 2, 0), engine::euler(0, 0, 90));
  auto& mover = *shot.get_component<MoverBullet1>();
  scene.frame();
  EXPECT_TRUE(near(shot.position(), vec3(1, 2 + 30 * kDt, 0)));
  EXPECT_FLOAT_EQ(mover.Speed, 31.0f);
  scene.frames(10);
  EXPECT_FLOAT_EQ(mover.Speed, 33.0f);  // 30 + 60/60 per step, then no more once at the cap
}

TEST_F(MoversTest, ShotBelowItsStartingSpeedCapKeepsItsSpeed) {
  engine::GameObject& shot = launch("Bullet");
  auto& mover = *shot.get_component<MoverBullet1>();
  mover.Speed = 50.0f;
  scene.frames(5);
  EXPECT_FLOAT_EQ(mover.Speed, 50.0f);
  EXPECT_NEAR(shot.position().x, 5 * 50 * kDt, 1e-4);
}

TEST_F(MoversTest, WithoutARigidBodyAShotStaysPutButStillExpires) {
  launch("Still", vec3(3, 0, 0));
  scene.frames(20);
  ASSERT_NE(live(), nullptr);
  EXPECT_TRUE(near(live()->position(), vec3(3, 0, 0)));
  scene.frames(15);  // past its half-second
  EXPECT_EQ(live(), nullptr);
}

struct DoubleCase {
  int double_type;
  vec3 per_step;  // in units of Speed × step
};
// GoogleTest shows a case by its name, as the test is named, not as raw bytes.
void PrintTo(const DoubleCase& c, std::ostream* os) { *os << "Type" << c.double_type; }

class DoubleShot : public MoversTest, public ::testing::WithParamInterface<DoubleCase> {};

TEST_P(DoubleShot, DirectionFollowsTheDoubleType) {
  game::run_state.ship.double_type = GetParam().double_type;
  engine::GameObject& shot = launch("Double");
  scene.frames(3);
  EXPECT_TRUE(near(shot.position(), GetParam().per_step * (3 * 60 * kDt)));
}

INSTANTIATE_TEST_SUITE_P(Table, DoubleShot,
                         ::testing::Values(DoubleCase{1, {1, 1, 0}}, DoubleCase{2, {-1, 0, 0}}, DoubleCase{3, {0, 1, 0}},
                                           DoubleCase{4, {-1, 1, 0}}, DoubleCase{0, {0, 0, 0}},
                                           DoubleCase{5, {0, 0, 0}}),
                         [](const ::testing::TestParamInfo<DoubleCase>& p) {
                           return "Type" + std::to_string(p.param.double_type);
                         });

TEST_F(MoversTest, LaserGrowsOnItsFirst24StepsThenKeepsItsSize) {
  engine::GameObject& bolt = launch("Laser");
  auto& mover = *bolt.get_component<MoverLaser2>();
  scene.frames(23);
  EXPECT_LT(mover.s_cnt, 8.0f);
  scene.frame();
  EXPECT_NEAR(mover.s_cnt, 8.2f, 1e-4);
  scene.frames(20);
  EXPECT_NEAR(mover.s_cnt, 8.2f, 1e-4);
  EXPECT_TRUE(near(bolt.local_scale(), vec3(1.24f)));
  EXPECT_NEAR(bolt.position().x, 44 * 40 * kDt, 1e-3);  // its own defaults: 40 units a second
}

TEST_F(MoversTest, MissileDivesThenDropsAndTiltsItsBody) {
  engine::GameObject& missile = launch("Missile");
  engine::GameObject& body = *missile.find_child("body");
  scene.frame();
  EXPECT_TRUE(near(missile.position(), vec3(6 * kDt, -6 * kDt, 0)));
  scene.frames(40);  // past change_t
  const vec3 before = missile.position();
  EXPECT_TRUE(missile.get_component<MoverBulletMissle>()->change_flg);
  EXPECT_NEAR(body.local_euler_angles().z, 320.0f, 1e-3);  // turned by -40 once
  scene.frame();
  EXPECT_TRUE(near(missile.position() - before, vec3(0, -6 * kDt, 0)));
}

TEST_F(MoversTest, ClimbingMissileTurnsItsBodyTheOtherWay) {
  engine::GameObject& missile = launch("Missile");
  missile.get_component<MoverBulletMissle>()->go_up = true;
  scene.frames(40);
  EXPECT_GT(missile.position().y, 0.0f);
  EXPECT_NEAR(missile.find_child("body")->local_euler_angles().z, 52.0f, 1e-3);
}

TEST_F(MoversTest, MissileMeetingTheGroundExplodesInPlay) {
  game::run_state.ship.missile_type = 3;  // what the ship always sets
  engine::GameObject& ground = scene.tagged("Scene", vec3(0, -1, 0));
  ground.add_collider(testing_support::box_collider({10.0f, 1.0f}));
  launch("Missile");
  scene.frames(6);
  EXPECT_EQ(live(), nullptr);
  EXPECT_EQ(scene.count("Boom"), 1);
}

TEST_F(MoversTest, FirstMissileVariantFollowsTheSurfaceInstead) {
  game::run_state.ship.missile_type = 1;
  engine::LogCapture log(scene.e.log());
  engine::GameObject& ground = scene.tagged("Scene", vec3(0, -1, 0));
  ground.add_collider(testing_support::box_collider({10.0f, 1.0f}));
  engine::GameObject& missile = launch("Missile");
  // Its damage part would blow it up on scenery; this variant's templates ignore scenery there.
  missile.get_component<Damage>()->dont_care_scene = true;
  scene.frames(6);
  ASSERT_NE(live(), nullptr);
  auto& mover = *missile.get_component<MoverBulletMissle>();
  EXPECT_TRUE(mover.change_flg);
  EXPECT_NEAR(missile.euler_angles().z, 90.0f, 1e-3);
  EXPECT_NEAR(missile.find_child("body")->local_euler_angles().z, 320.0f, 1e-3);
  EXPECT_TRUE(log.contains("missile touched Scene"));
  // Its vertical move now runs along the ground: "down" in its own frame is world +x.
  const vec3 before = missile.position();
  scene.frame();
  EXPECT_TRUE(near(missile.position() - before, vec3(6 * kDt, 0, 0)));
}

TEST_F(MoversTest, AimedShotFliesAtWhereTheShipWasAndDoesNotHome) {
  engine::GameObject& ship = scene.tagged("Player", vec3(-6, 8, 0));
  engine::GameObject& shot = launch("Aimed", vec3(0, 0, 0));
  scene.frame();
  ship.set_position(vec3(10, -10, 0));
  scene.frames(9);
  const vec3 aim = glm::normalize(vec3(-6, 8, 0));
  EXPECT_TRUE(near(shot.get_component<MoverEnemyBullet1>()->flight_direction(), aim));
  EXPECT_TRUE(near(shot.position(), aim * (10 * 6 * kDt)));
}

TEST_F(MoversTest, AimedShotWithNoShipFliesAtTheOrigin) {
  engine::GameObject& ship = scene.tagged("Player", vec3(-6, 8, 0));
  ship.set_active(false);  // destroyed ships are hidden, not found by tag
  engine::GameObject& shot = launch("Aimed", vec3(3, 4, 0));
  scene.frames(5);
  EXPECT_TRUE(near(shot.position(), vec3(3, 4, 0) - vec3(0.6f, 0.8f, 0) * (5 * 6 * kDt)));
}

}  // namespace
}  // namespace game
