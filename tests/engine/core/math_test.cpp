/*
 * Checks the engine's rotation and angle helpers against hand-worked values in degrees. Rotations
 * are mostly compared as rotations, since several angle triples, and both signs of a quaternion,
 * can stand for the same turn. The Euler tests fix the order of turns first, then the angles read
 * back, then the round trip over a grid that includes the poles.
 */
#include "engine/core/math.h"

#include <gtest/gtest.h>

#include <string>

#include "helpers/math_asserts.h"

namespace engine {
namespace {

using testing_support::near;

using testing_support::same_rotation;

// Each angle compared on the circle, so 359.99 and 0 agree.
::testing::AssertionResult same_angles(const vec3& got, const vec3& want, float tolerance = 1e-3f) {
  for (int i = 0; i < 3; ++i) {
    if (std::abs(delta_angle(got[i], want[i])) > tolerance) {
      return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.z << "), want ("
                                           << want.x << ", " << want.y << ", " << want.z << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

const vec3 kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);

TEST(MathEuler, TurnsAboutZThenXThenY) {
  // A quaternion product acts right to left on a vector, so the z turn on the right is applied
  // first and the y turn last.
  EXPECT_TRUE(same_rotation(euler(30, 50, 70), angle_axis(50, kY) * angle_axis(30, kX) * angle_axis(70, kZ)));
  // Degrees, right-handed about each axis; forward is +z.
  EXPECT_TRUE(near(euler(0, 90, 0) * kZ, kX));
  EXPECT_TRUE(near(euler(90, 0, 0) * kZ, -kY));
  EXPECT_TRUE(near(euler(0, 0, 90) * kX, kY));
}

TEST(MathEuler, AnglesReadBackInZeroTo360) {
  struct Case {
    const char* name;
    quat rotation;
    vec3 want;
  };
  // Wrapped wants are the inputs shifted by whole turns: -100 + 360 = 260, 725 - 720 = 5. In the
  // last case the nose rises from +x towards +y; a positive x angle lowers the nose, so 25 degrees
  // up reads as 360 - 25 = 335.
  const Case cases[] = {
      {"identity", quat(1, 0, 0, 0), {0, 0, 0}},
      {"each axis", euler(30, 0, 0), {30, 0, 0}},
      {"y", euler(0, 45, 0), {0, 45, 0}},
      {"z", euler(0, 0, 60), {0, 0, 60}},
      {"all three", euler(10, 20, 30), {10, 20, 30}},
      {"negative angles wrap", euler(-30, -100, -5), {330, 260, 355}},
      {"past 360", euler(370, 725, 400), {10, 5, 40}},
      {"turned round about y", angle_axis(180, kY), {0, 180, 0}},
      {"turned round about z", angle_axis(180, kZ), {0, 0, 180}},
      // A ship facing +x banks about its own nose, which is world x: the roll shows up in z.
      {"banking a ship facing +x", angle_axis(30, kX) * euler(0, 90, 0), {0, 90, 30}},
      {"banking the other way", angle_axis(-30, kX) * euler(0, 90, 0), {0, 90, 330}},
      {"banking a ship facing -x", angle_axis(20, kX) * euler(0, 270, 0), {0, 270, 340}},
      {"pitching a ship facing +x", angle_axis(25, kZ) * euler(0, 90, 0), {335, 90, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const vec3 got = euler_angles(c.rotation);
    EXPECT_TRUE(same_angles(got, c.want));
    // same_angles would accept 360 where 0 is wanted, so the half-open range needs its own check.
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(got[i], 0.0f);
      EXPECT_LT(got[i], 360.0f);
    }
    EXPECT_TRUE(same_rotation(euler(got), c.rotation)) << "read-back angles make another rotation";
  }
}

TEST(MathEuler, AnyRotationSurvivesARoundTrip) {
  // Pitches past 90 and at the poles come back as other angles for the same rotation.
  const float values[] = {0, 15, 89.5f, 90, 91, 135, 180, 222, 270, 300, 359};
  for (float x : values) {
    for (float y : values) {
      for (float z : {0.0f, 45.0f, 180.0f, 300.0f}) {
        const quat q = euler(x, y, z);
        // Angles can't be compared here: (135, 0, 0) is the same rotation as (45, 180, 180). At x
        // = 90 the y and z turns share one axis, so only their difference survives.
        EXPECT_TRUE(same_rotation(euler(euler_angles(q)), q)) << x << " " << y << " " << z;
      }
    }
  }
}

TEST(MathRotation, AngleAxisSlerpAndLook) {
  EXPECT_TRUE(near(angle_axis(90, kZ) * kX, kY));
  EXPECT_TRUE(near(angle_axis(90, {0, 0, 5}) * kX, kY)) << "the axis need not be unit length";
  EXPECT_NEAR(angle_between(quat(1, 0, 0, 0), angle_axis(70, {1, 2, 3})), 70.0f, 1e-3f);

  const quat a = euler(0, 10, 0), b = euler(0, 100, 0);
  EXPECT_TRUE(same_rotation(slerp(a, b, 0.5f), euler(0, 55, 0)));
  // -b is the same rotation as b, but blending towards it without flipping the sign would take the
  // 270 degree arc instead of the 90 degree one.
  EXPECT_TRUE(same_rotation(slerp(a, -b, 0.5f), euler(0, 55, 0))) << "the long way round";
  // Factors outside 0 to 1 stop at the ends instead of overshooting.
  EXPECT_TRUE(same_rotation(slerp(a, b, 2.0f), b));
  EXPECT_TRUE(same_rotation(slerp(a, b, -1.0f), a));
  // The limit is in degrees: 30 of the 90 between a and b gives 10 + 30 = 40, and a limit beyond
  // the gap lands on b.
  EXPECT_TRUE(same_rotation(rotate_towards(a, b, 30), euler(0, 40, 0)));
  EXPECT_TRUE(same_rotation(rotate_towards(a, b, 500), b));

  // The last two point straight along y, where a y up vector can't settle the roll, so only the
  // forward direction and unit length are checked.
  const vec3 forwards[] = {{1, 0, 0}, {0, 0, -1}, {3, 4, 0}, {-1, -2, 2}, {0, 1, 0}, {0, -1, 0}};
  for (const vec3& f : forwards) {
    const quat q = look_rotation(f);
    EXPECT_TRUE(near(q * kZ, glm::normalize(f))) << f.x << " " << f.y << " " << f.z;
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
  }
  EXPECT_TRUE(near(look_rotation(kZ, kX) * kY, kX)) << "up is honoured";
  // A zero vector has no direction; the result must be the identity, not NaN.
  EXPECT_TRUE(same_rotation(look_rotation(vec3(0)), quat(1, 0, 0, 0)));
}

TEST(MathAngles, WrapAndDifference) {
  struct Case {
    float in, wrapped;
  };
  // -0.00001 + 360 rounds to exactly 360 in float, so adding a turn isn't enough to stay below
  // 360.
  for (const Case& c : {Case{0, 0}, Case{360, 0}, Case{-90, 270}, Case{725, 5}, Case{-0.00001f, 0},
                        Case{359.5f, 359.5f}, Case{-720, 0}}) {
    EXPECT_NEAR(wrap_degrees(c.in), c.wrapped, 1e-3f) << c.in;
    EXPECT_LT(wrap_degrees(c.in), 360.0f) << c.in;
  }
  struct Delta {
    float from, to, want;
  };
  // Differences lie above -180 and up to 180: 350 - 10 = 340 becomes -20, and an exact half turn
  // is +180 whichever way it is asked.
  for (const Delta& d : {Delta{10, 350, -20}, Delta{350, 10, 20}, Delta{0, 180, 180}, Delta{180, 0, 180},
                         Delta{90, -90, 180}, Delta{-30, 30, 60}, Delta{720, 725, 5}}) {
    EXPECT_NEAR(delta_angle(d.from, d.to), d.want, 1e-3f) << d.from << " -> " << d.to;
  }
  EXPECT_EQ(move_towards(1.0f, 5.0f, 3.0f), 4.0f);
  EXPECT_EQ(move_towards(1.0f, 5.0f, 9.0f), 5.0f);
  EXPECT_EQ(move_towards(5.0f, 1.0f, 3.0f), 2.0f);
  // The distance is 5, so a step of 2.5 goes halfway, while 6 stops at the target.
  EXPECT_TRUE(near(move_towards(vec3(0), vec3(3, 4, 0), 2.5f), {1.5f, 2, 0}));
  EXPECT_TRUE(near(move_towards(vec3(0), vec3(3, 4, 0), 6), {3, 4, 0}));
}

}  // namespace
}  // namespace engine
