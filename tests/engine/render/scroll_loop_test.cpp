// Scenery that scrolls round (ScrollLoop) and explosions that shake the camera (CameraShake): a layer
// slides at its speed and steps back by its length so it always stays within one period of where it
// started, either way round, and holds while paused; a shake starts with its object, fades out over
// its time, and a weaker one does not cut a stronger one short.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/scroll_loop.h"

namespace engine {
namespace {

constexpr double kStep = 1.0 / 60.0;

class SceneryMotionTest : public ::testing::Test {
 protected:
  Engine e;
};

TEST_F(SceneryMotionTest, ALayerScrollsAtItsSpeedAndWrapsWithinOnePeriod) {
  const struct {
    float speed;
    double seconds;
    float expected_x;  // start x 5, length 10
  } cases[] = {
      {2.0f, 1.0, 3.0f},    // 2 units left
      {2.0f, 6.0, 3.0f},    // 12 units left: one period back, 2 left
      {4.0f, 2.75, 4.0f},   // 11 units: a period and one
      {-3.0f, 1.0, -2.0f},  // right 3: held within the period below the start
      {0.0f, 3.0, 5.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    Engine en;  // each case from the engine's first frame, which has no time in it
    GameObject& parent = en.create_object("sky");
    parent.set_position({100, 0, 0});  // the layer scrolls in its parent's space
    GameObject& layer = en.create_object("layer");
    layer.set_parent(&parent, false);
    layer.set_local_position({5, -2, 400});
    auto& loop = layer.add_component<ScrollLoop>();
    loop.speed = c.speed;
    loop.length = 10.0f;
    en.run_frames(1, kStep);  // started
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < static_cast<int>(std::lround(c.seconds / kStep)); ++i) {
      en.run_frames(1, kStep);
      lowest = std::min(lowest, layer.local_position().x);
      highest = std::max(highest, layer.local_position().x);
    }
    EXPECT_NEAR(layer.local_position().x, c.expected_x, 0.02f);
    EXPECT_NEAR(layer.local_position().y, -2.0f, 1e-5f);
    EXPECT_NEAR(layer.local_position().z, 400.0f, 1e-5f);
    EXPECT_GE(lowest, -5.0f - 1e-3f);
    EXPECT_LE(highest, 5.0f + 1e-3f);
  }
}

TEST_F(SceneryMotionTest, APausedLayerHoldsAndGoesOnFromThereWhenReleased) {
  GameObject& layer = e.create_object("layer");
  auto& loop = layer.add_component<ScrollLoop>();
  loop.speed = 1.0f;
  loop.length = 48.0f;
  e.run_frames(1, kStep);
  e.run_seconds(2.0, kStep);
  const float held = layer.position().x;
  EXPECT_NEAR(held, -2.0f, 0.05f);
  loop.paused = true;
  e.run_seconds(3.0, kStep);
  EXPECT_FLOAT_EQ(layer.position().x, held);
  loop.paused = false;
  e.run_seconds(1.0, kStep);
  EXPECT_NEAR(layer.position().x, held - 1.0f, 0.05f);
}

TEST_F(SceneryMotionTest, AShakeStartsWithItsObjectFadesOutAndAWeakerOneDoesNotCutItShort) {
  GameObject& cam = e.create_object("camera");
  Camera& camera = cam.add_component<Camera>();
  e.run_frames(2, kStep);
  EXPECT_EQ(camera.shake_offset(), vec2(0.0f));

  auto& big = e.create_object("blast").add_component<CameraShake>();
  big.amplitude = 0.5f;
  big.seconds = 1.0f;
  e.run_frames(2, kStep);
  const vec2 first = camera.shake_offset();
  EXPECT_NE(first, vec2(0.0f));
  EXPECT_LE(std::max(std::abs(first.x), std::abs(first.y)), 0.5f);

  auto& small = e.create_object("pop").add_component<CameraShake>();
  small.amplitude = 0.05f;
  small.seconds = 0.1f;
  float late = 0.0f;
  for (int i = 0; i < 42; ++i) {  // to 0.75 s: the big shake still has a quarter of its strength
    e.run_frames(1, kStep);
    if (i >= 30) late = std::max({late, std::abs(camera.shake_offset().x), std::abs(camera.shake_offset().y)});
  }
  EXPECT_GT(late, 0.05f) << "the small shake ended the big one";
  EXPECT_LT(late, 0.26f) << "the shake fades";
  e.run_seconds(0.4, kStep);
  EXPECT_EQ(camera.shake_offset(), vec2(0.0f));
}

TEST_F(SceneryMotionTest, APauseHoldsAShakeStillAndItFinishesAfterwards) {
  GameObject& cam = e.create_object("camera");
  Camera& camera = cam.add_component<Camera>();
  e.run_frames(1, kStep);
  camera.shake(0.5f, 0.5f);
  e.run_frames(3, kStep);
  const vec2 held = camera.shake_offset();
  ASSERT_NE(held, vec2(0.0f));
  e.time().set_time_scale(0.0f);
  for (int i = 0; i < 120; ++i) {
    e.run_frames(1, kStep);
    ASSERT_EQ(camera.shake_offset(), held) << "the paused picture trembles, frame " << i;
  }
  e.time().set_time_scale(1.0f);
  e.run_frames(3, kStep);
  EXPECT_NE(camera.shake_offset(), held) << "the shake goes on once play resumes";
  e.run_seconds(0.5, kStep);
  EXPECT_EQ(camera.shake_offset(), vec2(0.0f));
}

TEST_F(SceneryMotionTest, AShakeWithNoCameraInTheSceneDoesNothing) {
  e.create_object("blast").add_component<CameraShake>();
  e.run_frames(3, kStep);
  SUCCEED();
}

}  // namespace
}  // namespace engine
