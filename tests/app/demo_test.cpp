// The demo scene as the program runs it: its dialog answers clicks and the pause key through the
// run's real input and GUI pass, and its screenshot shows the title, the dialog and the ship where
// they belong at any view size.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <functional>
#include <sstream>

#include "app/session.h"
#include "engine/platform/window.h"
#include "game/demo/demo.h"
#include "helpers/game_frame.h"
#include "helpers/temp_dir.h"

namespace {
using engine::Input;
using engine::vec2;

class DemoRun : public ::testing::Test {
 protected:
  void SetUp() override {
    app::Options o = testing_support::headless_options(data.path());
    o.demo = true;
    o.scene = "Demo";
    session = std::make_unique<app::Session>(o);
    std::ostringstream err;
    ASSERT_LT(session->boot(err), 0) << err.str();
    session->presentation().start_headless(engine::Screen::fit(1280, 720));
    session->presentation().feed_input = [this](Input& in) {
      if (next) next(in);
      next = nullptr;
    };
    frames(2);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) session->engine().frame(1.0 / 60.0);
  }
  // A click: the button goes down in one frame and up in the next, where the GUI sees it end.
  void click(const engine::Rect& r) {
    const vec2 at(r.x + r.width / 2, r.y + r.height / 2);
    next = [at](Input& in) { in.touch_begin(Input::kMouseTouch, at); };
    frames(1);
    next = [at](Input& in) { in.touch_end(Input::kMouseTouch, at); };
    frames(1);
  }

  testing_support::TempDir data;
  std::unique_ptr<app::Session> session;
  std::function<void(Input&)> next;
};

TEST_F(DemoRun, PauseButtonAndPauseKeyToggleTimeAndSoundAndQuitQuits) {
  engine::Engine& e = session->engine();
  const auto layout = game::DemoPanel::layout(1280, 720);
  click(layout.pause);
  EXPECT_EQ(e.time().time_scale(), 0.0f);
  EXPECT_TRUE(session->presentation().audio().paused());
  const double frozen = e.time().time();
  frames(10);
  EXPECT_EQ(e.time().time(), frozen);

  next = [](Input& in) { in.press_key(SDL_SCANCODE_ESCAPE); };
  frames(1);
  EXPECT_EQ(e.time().time_scale(), 1.0f);
  EXPECT_FALSE(session->presentation().audio().paused());

  EXPECT_FALSE(e.quit_requested());
  click(layout.quit);
  EXPECT_TRUE(e.quit_requested());
}

TEST_F(DemoRun, JoystickMovesTheShip) {
  engine::Engine& e = session->engine();
  auto* ship = e.find_object_of_type<game::DemoShip>();
  ASSERT_NE(ship, nullptr);
  next = [](Input& in) { in.press_key(SDL_SCANCODE_RIGHT); };
  const float before = ship->object().position().x;
  frames(60);
  EXPECT_GT(ship->object().position().x, before + 5.0f);
  next = [](Input& in) { in.release_key(SDL_SCANCODE_RIGHT); };
  frames(1);
  const float stopped = ship->object().position().x;
  frames(30);
  EXPECT_FLOAT_EQ(ship->object().position().x, stopped);
}

// --- the picture ----------------------------------------------------------------------------------

struct Rgb {
  int r, g, b;
};
Rgb rgb(uint32_t p) { return {static_cast<int>(p >> 16 & 0xff), static_cast<int>(p >> 8 & 0xff), static_cast<int>(p & 0xff)}; }
int difference(uint32_t a, uint32_t b) {
  const Rgb x = rgb(a), y = rgb(b);
  return std::abs(x.r - y.r) + std::abs(x.g - y.g) + std::abs(x.b - y.b);
}

struct View {
  int width, height;
};
// GoogleTest shows a case by its name, as the test is named, not as raw bytes.
void PrintTo(const View& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class DemoScreenshot : public ::testing::TestWithParam<View> {
 protected:
  void SetUp() override {
    const View v = GetParam();
    const std::string png = dir.path() + "/demo.png";
    const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + std::string(ZONEFALL_BINARY) +
                            " --headless --demo --screenshot " + png + " --at 2 --view " + std::to_string(v.width) +
                            "x" + std::to_string(v.height) + " --data-dir " + dir.path() + " --config-dir " +
                            dir.path() + " --log /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::string why;
    ASSERT_TRUE(engine::load_picture(png, picture, why)) << why;
    ASSERT_EQ(picture.width, v.width);
    ASSERT_EQ(picture.height, v.height);
    screen = engine::Screen::fit(v.width, v.height);
    k = static_cast<float>(screen.height) / 720.0f;
  }

  // Pixels of the view, in view coordinates laid out for a 720-high view.
  template <class F>
  int count(float x0, float y0, float x1, float y1, F&& test) const {
    int n = 0;
    for (int y = static_cast<int>(y0 * k); y < static_cast<int>(y1 * k); ++y) {
      for (int x = static_cast<int>(x0 * k); x < static_cast<int>(x1 * k); ++x) {
        if (x < 0 || y < 0 || x >= screen.width || y >= screen.height) continue;
        if (test(picture.at(x + screen.offset_x, y + screen.offset_y))) ++n;
      }
    }
    return n;
  }
  bool one_colour() const {
    for (uint32_t p : picture.pixels)
      if (p != picture.pixels[0]) return false;
    return true;
  }
  // The sky: what most of the view is.
  uint32_t sky() const {
    std::map<uint32_t, int> seen;
    for (int y = 0; y < screen.height; y += 7)
      for (int x = 0; x < screen.width; x += 7) ++seen[picture.at(x + screen.offset_x, y + screen.offset_y)];
    return std::max_element(seen.begin(), seen.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
  }
  float view_w() const { return static_cast<float>(screen.width) / k; }  // in 720-high pixels

  testing_support::TempDir dir;
  engine::Picture picture;
  engine::Screen screen;
  float k = 1.0f;
};

// A picture of one flat colour means nothing was drawn at all: say that, not which region is wrong.
#define ASSERT_SOMETHING_IS_DRAWN() ASSERT_FALSE(one_colour()) << "nothing is drawn: the picture is one colour"

TEST_P(DemoScreenshot, TitleAtTheTopIsBrightText) {
  ASSERT_SOMETHING_IS_DRAWN();
  const float cx = view_w() / 2;
  const auto bright = [](uint32_t p) {
    const Rgb c = rgb(p);
    return std::min({c.r, c.g, c.b}) > 200;
  };
  // "Zonefall demo" at 48 pixels lights a few thousand; a stray line or a dot would light far fewer.
  const int title = count(cx - 300, 8, cx + 300, 90, bright);
  EXPECT_GT(title, static_cast<int>(600 * k * k)) << "title text";
  // The middle band of the same width holds only stars and the odd shot.
  EXPECT_LT(count(cx - 300, 300, cx + 300, 330, bright), title / 10) << "no such text across the middle";
}

TEST_P(DemoScreenshot, DialogBoxStandsOutFromTheSky) {
  ASSERT_SOMETHING_IS_DRAWN();
  const uint32_t s = sky();
  const auto l = game::DemoPanel::layout(screen.width, screen.height);
  const float x0 = l.box.x / k, y0 = l.box.y / k, w = l.box.width / k, h = l.box.height / k;
  const int inside = count(x0 + w * 0.1f, y0 + h * 0.1f, x0 + w * 0.9f, y0 + h * 0.9f,
                           [&](uint32_t p) { return difference(p, s) > 20; });
  const int area = static_cast<int>(w * 0.8f * k) * static_cast<int>(h * 0.8f * k);
  EXPECT_GT(inside, area * 6 / 10) << "the box's inside is mostly not sky";
}

TEST_P(DemoScreenshot, ShipIsDrawnOverTheSky) {
  ASSERT_SOMETHING_IS_DRAWN();
  const uint32_t s = sky();
  // The camera shows y -8.75..11.25 and x -17.8..17.8; the ship weaves about x -8, y 1 +- 2.5.
  const auto px = [&](float wx) { return (wx + 160.0f / 9.0f) / (320.0f / 9.0f) * view_w(); };
  const auto py = [](float wy) { return (11.25f - wy) / 20.0f * 720.0f; };
  const int ship = count(px(-10.0f), py(4.5f), px(-6.0f), py(-2.0f), [&](uint32_t p) { return difference(p, s) > 60; });
  EXPECT_GT(ship, static_cast<int>(400 * k * k)) << "ship pixels (a few stars alone make far fewer)";
}

// Views that do not fill the picture: bands above and below, and beside.
class DemoLetterbox : public DemoScreenshot {};

TEST_P(DemoLetterbox, BarsStayBlack) {
  ASSERT_TRUE(screen.offset_x > 0 || screen.offset_y > 0) << "this view fills the picture";
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const bool in_view = x >= screen.offset_x && x < screen.offset_x + screen.width && y >= screen.offset_y &&
                           y < screen.offset_y + screen.height;
      if (!in_view) {
        ASSERT_EQ(picture.at(x, y) & 0xffffffu, 0u) << x << "," << y;
      }
    }
  }
}

std::string view_name(const ::testing::TestParamInfo<View>& p) {
  return std::to_string(p.param.width) + "x" + std::to_string(p.param.height);
}
INSTANTIATE_TEST_SUITE_P(Views, DemoScreenshot, ::testing::Values(View{1280, 720}, View{1920, 1080}, View{1000, 1000}),
                         view_name);
INSTANTIATE_TEST_SUITE_P(Views, DemoLetterbox, ::testing::Values(View{1000, 1000}, View{1600, 600}), view_name);

}  // namespace
