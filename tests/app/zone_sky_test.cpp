// The skies of the game scene as shipped: zone 1 flies under its desert dusk (a violet sky warming
// to rust at the horizon, far layers of rock and dunes low in the view, blowing sand) and the space
// zones keep the star field over a dark sky, each with the other's backdrop turned off. The picture
// is checked by regions and colours.

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "app/session.h"
#include "engine/core/screen.h"
#include "engine/render/camera.h"
#include "game/menu/menu_start.h"
#include "game/play/game_ui.h"
#include "helpers/game_frame.h"
#include "helpers/temp_dir.h"

namespace {

struct Rgb {
  int r, g, b;
};

class ZoneSkyTest : public ::testing::Test {
 protected:
  void boot(int zone) {
    game::run_state.menu.which_zone = zone;
    game::run_state.ui.scense_stop = false;
    app::Options o = testing_support::headless_options(data.path());
    o.scene = "snake1";
    o.zone = zone;
    o.invincible = true;
    session = std::make_unique<app::Session>(o);
    std::ostringstream err;
    ASSERT_LT(session->boot(err), 0) << err.str();
    session->engine().run_seconds(2.0, 1.0 / 60.0);  // phase 1, before its first wave
  }
  void TearDown() override { game::run_state.menu.which_zone = 1; }

  engine::GameObject* named(const std::string& name) {
    for (engine::GameObject* o : session->engine().objects())
      if (o->name() == name) return o;
    return nullptr;
  }
  Rgb at(int x, int y) const {
    const uint32_t p = px[static_cast<size_t>(y * width + x)];
    return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff), static_cast<int>(p & 0xff)};
  }
  // The mean colour of a band of rows across the view.
  Rgb band(int y0, int y1) const {
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < width; x += 4, ++n) {
        const Rgb c = at(x, y);
        r += c.r, g += c.g, b += c.b;
      }
    return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
  }
  void draw(const std::string& png) {
    px = testing_support::draw_frame(*session, png);
    width = session->presentation().screen().width;
    height = session->presentation().screen().height;
  }

  testing_support::TempDir data;
  std::unique_ptr<app::Session> session;
  std::vector<uint32_t> px;
  int width = 0, height = 0;
};

TEST_F(ZoneSkyTest, ZoneOneFliesUnderADesertDusk) {
  boot(1);
  ASSERT_NE(named("Z1_Sky"), nullptr);
  EXPECT_TRUE(named("Z1_Sky")->active_self());
  EXPECT_FALSE(named("SpaceSky")->active_self());
  engine::GameObject* dust = named("SpaceDust");
  ASSERT_NE(dust, nullptr);
  EXPECT_TRUE(dust->find_child("sand")->active_self()) << "the dust blows as sand over the desert";
  EXPECT_FALSE(dust->find_child("dust")->active_self());

  draw("zone1_sky.png");
  const int h = height;
  // High up, under the HUD's top row: a dark violet, blue over red, dark enough for shots to read.
  const Rgb top = band(h * 16 / 100, h * 20 / 100);
  EXPECT_GT(top.b, top.r);
  EXPECT_LT(top.r + top.g + top.b, 200);
  // Lower down the sky warms: red rises toward the horizon and passes blue.
  const Rgb low = band(h * 48 / 100, h * 52 / 100);
  EXPECT_GT(low.r, top.r + 15);
  EXPECT_GT(low.r, low.b);
  // The far layers fill the bottom of the view: rock and dunes, many tones, darker than the sand of
  // the ground would be, and still dark against the shots.
  std::set<uint32_t> tones;
  for (int y = h * 70 / 100; y < h * 88 / 100; y += 2)
    for (int x = 0; x < width; x += 3) tones.insert(px[static_cast<size_t>(y * width + x)] & 0xf0f0f0u);
  EXPECT_GT(tones.size(), 6u);
  const Rgb ground = band(h * 84 / 100, h * 88 / 100);
  EXPECT_GT(ground.r, ground.b);
  EXPECT_LT(ground.r + ground.g + ground.b, 330);
}

// Every later zone places its own sky when it starts, and only that one shows: neither the desert's
// nor the scene's own star field, which is the base the zones' skies may build on.
TEST_F(ZoneSkyTest, EachZoneShowsItsOwnSkyAndNoOther) {
  for (int zone = 2; zone <= 7; ++zone) {
    SCOPED_TRACE(zone);
    boot(zone);
    const std::string own = "Z" + std::to_string(zone) + "_Sky";
    ASSERT_NE(named(own.c_str()), nullptr) << "the zone's script places its sky";
    EXPECT_TRUE(named(own.c_str())->active_self());
    EXPECT_FALSE(named("Z1_Sky")->active_self());
    EXPECT_FALSE(named("SpaceSky")->active_self()) << "the scene's own star field shows in no zone";
  }
}

}  // namespace
