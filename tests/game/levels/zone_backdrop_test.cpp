// Each zone's sky: a backdrop shows only in the zones it lists and turns itself off in the others,
// paints the camera's sky when it shows (and only then), and its far layers stand still while the
// ground is stopped for a boss fight and scroll on when it moves again.

#include "game/levels/zone_backdrop.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/platform/engine_behaviours.h"
#include "engine/render/camera.h"
#include "engine/render/particles.h"
#include "engine/render/scroll_loop.h"
#include "game/menu/menu_start.h"
#include "game/play/game_ui.h"
#include "game/register.h"

namespace {

constexpr double kStep = 1.0 / 60.0;

// Zone 1 belongs to Desert, zones 2, 3 and 7 to Space, and zone 5 to neither. Space sets no sky
// colours, so it can show without touching the camera. The reds tell who painted: Cam's own
// #000010 has red 0x00, while Desert's sky_bottom #804020 has red 0x80.
constexpr const char* kTemplates = R"(
[Cam.Camera]
background = "#000010"

[Desert.ZoneBackdrop]
zones = [1]
sky_top = "#201040"
sky_bottom = "#804020"
[Desert.parts.far.ScrollLoop]
speed = 1
length = 48
[Desert.parts.near.ScrollLoop]
speed = 3
length = 48
[Desert.parts.stars.StarField]
stars = 10
speed = 0.25

[Space.ZoneBackdrop]
zones = [2, 3, 7]
)";

class ZoneBackdropTest : public ::testing::Test {
 protected:
  // Behaviours are registered before the text is loaded, because the loader is handed the
  // registry. The run state is global and outlives each engine, so it is reset here and again in
  // TearDown().
  void SetUp() override {
    engine::register_engine_behaviours(e.registry());
    game::register_behaviours(e.registry());
    e.templates().load_templates_text(kTemplates, "sky_test.toml", e.registry());
    e.templates().resolve();
    game::run_state.ui.scense_stop = false;
  }
  void TearDown() override {
    game::run_state.ui.scense_stop = false;
    game::run_state.menu.which_zone = 1;
  }
  engine::Engine e;
};

TEST_F(ZoneBackdropTest, EachBackdropShowsInItsOwnZonesAndPaintsTheSkyOnlyThen) {
  const struct {
    int zone;
    bool desert, space;
  } cases[] = {{1, true, false}, {2, false, true}, {7, false, true}, {5, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    game::run_state.menu.which_zone = c.zone;
    // Each case gets its own engine, so a backdrop turned off in one zone cannot carry over to the
    // next. The zone is set before anything is instantiated.
    engine::Engine en;
    engine::register_engine_behaviours(en.registry());
    game::register_behaviours(en.registry());
    en.templates().load_templates_text(kTemplates, "sky_test.toml", en.registry());
    en.templates().resolve();
    auto* camera = en.instantiate("Cam", {0, 0, -20}, engine::quat(1, 0, 0, 0)).get_component<engine::Camera>();
    engine::GameObject& desert = en.instantiate("Desert", {0, 0, 400}, engine::quat(1, 0, 0, 0));
    engine::GameObject& space = en.instantiate("Space", {0, 0, 400}, engine::quat(1, 0, 0, 0));
    en.run_frames(2, kStep);
    EXPECT_EQ(desert.active_self(), c.desert);
    EXPECT_EQ(space.active_self(), c.space);
    EXPECT_EQ(camera->has_gradient(), c.desert) << "only the desert brings a gradient";
    EXPECT_EQ(camera->background.r8(), c.desert ? 0x80 : 0x00);
  }
}

TEST_F(ZoneBackdropTest, FarLayersAndStarsStandStillWhileTheGroundIsStopped) {
  game::run_state.menu.which_zone = 1;
  engine::GameObject& desert = e.instantiate("Desert", {0, 0, 400}, engine::quat(1, 0, 0, 0));
  engine::GameObject& far = *desert.find_child("far");
  engine::GameObject& near = *desert.find_child("near");
  const auto& stars = *desert.find_child("stars")->get_component<engine::StarField>();
  // The extra first frame adds at most 1/60 of a unit to the far layer and 3/60 to the near one,
  // both within the tolerances below.
  e.run_frames(1, kStep);
  e.run_seconds(1.0, kStep);
  EXPECT_NEAR(far.local_position().x, -1.0f, 0.05f);
  EXPECT_NEAR(near.local_position().x, -3.0f, 0.1f) << "the nearer layer is the faster";

  game::run_state.ui.scense_stop = true;  // the boss is out
  // One frame passes before the reference positions are read, so the stop has taken hold by then.
  e.run_frames(1, kStep);
  const float far_x = far.local_position().x, near_x = near.local_position().x, drift = stars.scroll();
  EXPECT_GT(drift, 0.0f);
  // Unstopped, two seconds would carry the far layer 2 units and the near one 6.
  e.run_seconds(2.0, kStep);
  EXPECT_FLOAT_EQ(far.local_position().x, far_x);
  EXPECT_FLOAT_EQ(near.local_position().x, near_x);
  EXPECT_FLOAT_EQ(stars.scroll(), drift);

  game::run_state.ui.scense_stop = false;
  e.run_seconds(1.0, kStep);
  // The layer goes on from where it stopped. Had it caught up on the two stopped seconds, it would
  // be about 3 units past far_x instead of 1.
  EXPECT_NEAR(far.local_position().x, far_x - 1.0f, 0.05f);
}

}  // namespace
