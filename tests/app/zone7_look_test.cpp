// Zone 7, the Core, as it draws: the cavern's dark crimson sky with its spires below and ribs above,
// the Core rising behind the play from phase 2 on with its heart the brightest thing in view, the
// Overmind's head at the lower right in the boss fight with its eyes, and the zone's colours on the
// shared flyers. Checked by regions and colours of the frame drawn offscreen.

#include <gtest/gtest.h>

#include <set>

#include "app/session.h"
#include "engine/render/camera.h"
#include "engine/render/model.h"
#include "game/state/run_state.h"
#include "helpers/game_frame.h"
#include "helpers/temp_dir.h"

namespace {

struct Rgb {
  int r, g, b;
};

class Zone7LookTest : public ::testing::Test {
 protected:
  void boot(int phase, double seconds) {
    session = testing_support::boot_invincible_zone(data.path(), 7, phase);
    ASSERT_NE(session, nullptr);
    session->engine().run_seconds(seconds, 1.0 / 60.0);
  }
  void TearDown() override { game::run_state.menu.which_zone = 1; }
  void draw(const std::string& png) {
    px = testing_support::draw_frame(*session, png);
    width = session->presentation().screen().width;
    height = session->presentation().screen().height;
  }
  Rgb at(int x, int y) const {
    const uint32_t p = px[static_cast<size_t>(y * width + x)];
    return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff), static_cast<int>(p & 0xff)};
  }
  // The mean colour of a box of the view, in fractions of its width and height.
  Rgb mean(double x0, double y0, double x1, double y1) const {
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); y += 2)
      for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); x += 2, ++n) {
        const Rgb c = at(x, y);
        r += c.r, g += c.g, b += c.b;
      }
    return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
  }
  // Where a world point shows in the frame, in pixels.
  engine::vec3 on_screen(engine::vec3 world) const {
    const engine::Camera* camera = engine::Camera::current(session->engine());
    return camera->view(session->presentation().screen()).world_to_screen(world);
  }

  testing_support::TempDir data;
  std::unique_ptr<app::Session> session;
  std::vector<uint32_t> px;
  int width = 0, height = 0;
};

TEST_F(Zone7LookTest, PhaseOneFliesThroughTheCavernWithTheCoreStillHidden) {
  boot(1, 2.0);  // before the first wave
  draw("zone7_phase1.png");
  // A dark sky, red over blue, darker at the top than low down.
  const Rgb top = mean(0.3, 0.16, 0.7, 0.22), low = mean(0.3, 0.55, 0.7, 0.62);
  EXPECT_GT(top.r, top.b);
  EXPECT_GT(low.r, low.b + 10);
  EXPECT_LT(top.r + top.g + top.b, low.r + low.g + low.b);
  EXPECT_LT(low.r + low.g + low.b, 240) << "dark enough for the shots to read";
  // Where the Core will rise there is only sky yet: nothing bright or orange.
  const Rgb middle = mean(0.55, 0.35, 0.70, 0.60);
  EXPECT_LT(middle.r + middle.g + middle.b, 200);
  // Spires along the bottom, in several tones of red and black.
  std::set<uint32_t> tones;
  for (int y = height * 75 / 100; y < height * 88 / 100; y += 2)
    for (int x = 0; x < width; x += 3) tones.insert(px[static_cast<size_t>(y * width + x)] & 0xf0f0f0u);
  EXPECT_GT(tones.size(), 6u);
}

TEST_F(Zone7LookTest, FromPhaseTwoTheCoreRisesWithItsHeartTheBrightestThingInView) {
  boot(2, 1.0);
  draw("zone7_phase2.png");
  // The heart: a hot orange-white knot where the Core stands (4, 1.5), far behind the play.
  const engine::vec3 heart = on_screen({4, 1.5f, 350});
  int hot = 0, all = 0;
  for (int y = static_cast<int>(heart.y) - 20; y < static_cast<int>(heart.y) + 20; ++y)
    for (int x = static_cast<int>(heart.x) - 20; x < static_cast<int>(heart.x) + 20; ++x, ++all) {
      const Rgb c = at(x, height - 1 - y);
      hot += c.r > 220 && c.g > 110 && c.b < c.g ? 1 : 0;
    }
  EXPECT_GT(hot, all / 2);
  // The Core's hull round it is dark: the flyers and shots in front of it stay readable.
  const engine::vec3 hull = on_screen({4 - 5.5f, 1.5f - 3.0f, 350});
  const Rgb shell = at(static_cast<int>(hull.x), height - 1 - static_cast<int>(hull.y));
  EXPECT_LT(shell.r + shell.g + shell.b, 160);
}

TEST_F(Zone7LookTest, TheOvermindsHeadFillsTheLowerRightWithItsEyesInTheBossFight) {
  boot(4, 9.0);  // spawned at 1 s, in place by 8 s
  draw("zone7_boss.png");
  // Its bone face, pale against the cavern, around (10.5, -3) in the world.
  const engine::vec3 face = on_screen({10.0f, -3.5f, 0});
  const int fx = static_cast<int>(face.x), fy = height - 1 - static_cast<int>(face.y);
  int pale = 0, all = 0;
  std::set<uint32_t> tones;
  for (int y = fy - 40; y < fy + 40; y += 2)
    for (int x = fx - 40; x < fx + 40; x += 2, ++all) {
      const Rgb c = at(x, y);
      pale += c.r + c.g + c.b > 300 ? 1 : 0;
      tones.insert(px[static_cast<size_t>(y * width + x)] & 0xf0f0f0u);
    }
  EXPECT_GT(pale, all / 4);
  EXPECT_GT(tones.size(), 8u) << "a shaded face with eyes and a maw, not a flat blot";
}

TEST(Zone7Colours, TheSharedFlyersWearTheHivesColoursInTheCore) {
  testing_support::TempDir data;
  auto session = testing_support::boot_invincible_zone(data.path(), 7, 1);
  ASSERT_NE(session, nullptr);
  const auto* models = session->engine().service<engine::ModelLibrary>();
  ASSERT_NE(models, nullptr);
  EXPECT_EQ(models->colours_in_use(), "7-core");
  // The shared bullet turns from magenta to a green that stands out on the crimson sky.
  const engine::Model* bullet = models->find("w_enemy_bullet");
  ASSERT_NE(bullet, nullptr);
  const engine::Color halo = bullet->materials[0][2];
  EXPECT_GT(halo.g, halo.r);
  game::run_state.menu.which_zone = 1;
}

}  // namespace
