// UI elements: where anchors put them in wide and tall windows, and on-screen buttons calling
// their bound operations exactly once per press, by touch, click or action.

#include "engine/render/ui.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/core/screen.h"

namespace engine {
namespace {

constexpr double kStep = 1.0 / 60.0;

struct Counter : Behaviour {
  int downs = 0, ups = 0;
  void Down() { ++downs; }
  void Up() { ++ups; }
  static void describe(Describe<Counter>& d) {
    d.method("Down", &Counter::Down);
    d.method("Up", &Counter::Up);
  }
};

class UiTest : public ::testing::Test {
 protected:
  Engine e;
  Input input;
  std::function<void(Input&)> feed;
  Counter* ship = nullptr;
  UiButton* button = nullptr;

  void SetUp() override {
    e.registry().add<UiImage>("UiImage");
    e.set_service<Input>(&input);
    e.poll_input = [this](Engine&) {
      input.begin_frame();
      if (feed) feed(input);
      feed = nullptr;
    };
    input.bind_key("fire", SDL_SCANCODE_LCTRL);
    ship = &e.create_object("Ship").add_component<Counter>();
    // At 1280 x 720 the button covers view pixels 100..200 both ways.
    button = &e.create_object("FireButton").add_component<UiButton>();
    button->offset = {100, 100};
    button->size = {100, 100};
    button->target = "Ship";
    button->press = "Down";
    button->release = "Up";
    button->action = "fire";
  }

  void frame(std::function<void(Input&)> f = nullptr) {
    feed = std::move(f);
    e.frame(kStep);
  }
};

TEST_F(UiTest, AnchorsPlaceElementsInTheViewOfWideAndTallWindows) {
  // The view is 16:9 inside any window: 2560 x 1440 in a wide one (everything twice its size at
  // 720), 1280 x 720 in a tall one. Each element has its pivot on its own anchor's side, so it sits
  // inside the view, 10 pixels right and 20 down from the anchor point (at 720).
  const Screen wide = Screen::fit(3000, 1440);
  const Screen tall = Screen::fit(1280, 2000);
  ASSERT_EQ(wide.width, 2560);
  ASSERT_EQ(tall.height, 720);
  struct Case {
    const char* name;
    vec2 pivot;
    Rect in_wide, in_tall;
  };
  const std::vector<Case> cases = {
      {"top-left", {0, 0}, {20, 40, 200, 80}, {10, 20, 100, 40}},
      {"top", {0.5f, 0}, {1200, 40, 200, 80}, {600, 20, 100, 40}},
      {"top-right", {1, 0}, {2380, 40, 200, 80}, {1190, 20, 100, 40}},
      {"left", {0, 0.5f}, {20, 720, 200, 80}, {10, 360, 100, 40}},
      {"center", {0.5f, 0.5f}, {1200, 720, 200, 80}, {600, 360, 100, 40}},
      {"right", {1, 0.5f}, {2380, 720, 200, 80}, {1190, 360, 100, 40}},
      {"bottom-left", {0, 1}, {20, 1400, 200, 80}, {10, 700, 100, 40}},
      {"bottom", {0.5f, 1}, {1200, 1400, 200, 80}, {600, 700, 100, 40}},
      {"bottom-right", {1, 1}, {2380, 1400, 200, 80}, {1190, 700, 100, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string("Img_") + c.name;
    e.templates().load_templates_text("[" + name + ".UiImage]\nanchor = \"" + c.name +
                                          "\"\noffset = [10, 20]\nsize = [100, 40]\npivot = [" +
                                          std::to_string(c.pivot.x) + ", " + std::to_string(c.pivot.y) + "]\n",
                                      name + ".toml", e.registry());
    const UiImage* img = e.instantiate(name, vec3(0.0f)).get_component<UiImage>();
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->rect(wide), c.in_wide);
    EXPECT_EQ(img->rect(tall), c.in_tall);
  }
}

TEST_F(UiTest, HudItemsMoveIntoTheBandsOfATallWindowAndWindowItemsToItsCorners) {
  // A 100 x 40 item 10 and 20 pixels (at 720) in from its anchor. The HUD's scale comes from the
  // window's smaller side: 1 for 720 x 1560 (whose view is only 405 high), 1.5 for 2340 x 1080.
  const Screen flat = Screen::fit(1280, 720), tall = Screen::fit(720, 1560), wide = Screen::fit(2340, 1080);
  // Bands of 96 pixels are too shallow for the HUD: it keeps inside the view and scales with it
  // (576 / 720), so its 16:9 arrangement fits the view's width.
  const Screen squat = Screen::fit(1024, 768);
  ASSERT_EQ(tall.offset_y, 577);
  ASSERT_EQ(wide.offset_x, 210);
  const float q = 0.8f;
  struct Case {
    const char* name;
    UiArea area;
    Anchor anchor;
    vec2 pivot, offset;
    Rect flat, tall, wide, squat;
  };
  const std::vector<Case> cases = {
      // At 16:9 every area is the view. A "hud" item at the top mirrors into the band above the
      // view, keeping its gap from the edge; at the bottom into the band below; one at the middle
      // stays. On a wide window, or one with shallow bands, it stays inside the view.
      {"hud top-left", UiArea::hud, Anchor::top_left, {0, 0}, {10, 20}, {10, 20, 100, 40}, {10, -60, 100, 40},
       {15, 30, 150, 60}, {10 * q, 20 * q, 100 * q, 40 * q}},
      {"hud bottom", UiArea::hud, Anchor::bottom, {0.5f, 1}, {10, -20}, {600, 660, 100, 40}, {320, 425, 100, 40},
       {900, 990, 150, 60}, {512 - 40 * q, 576 - 60 * q, 100 * q, 40 * q}},
      {"hud left", UiArea::hud, Anchor::left, {0, 0.5f}, {10, 20}, {10, 360, 100, 40}, {10, 202.5f, 100, 40},
       {15, 540, 150, 60}, {10 * q, 288, 100 * q, 40 * q}},
      // A "window" item keeps to the window's corners, out in the bands and pillars.
      {"window bottom-right", UiArea::window, Anchor::bottom_right, {1, 1}, {-10, -20}, {1170, 660, 100, 40},
       {610, 923, 100, 40}, {1965, 990, 150, 60}, {1024 - 110 * q, 672 - 60 * q, 100 * q, 40 * q}},
      // The menu's way: the view, scaled with the view's height.
      {"view top-left", UiArea::view, Anchor::top_left, {0, 0}, {10, 20}, {10, 20, 100, 40},
       {5.625f, 11.25f, 56.25f, 22.5f}, {15, 30, 150, 60}, {8, 16, 80, 32}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiImage& img = e.create_object(c.name).add_component<UiImage>();
    img.area = c.area;
    img.anchor = c.anchor;
    img.pivot = c.pivot;
    img.offset = c.offset;
    img.size = {100, 40};
    for (const auto& [screen, want] : {std::pair{flat, c.flat}, std::pair{tall, c.tall}, std::pair{wide, c.wide},
                                       std::pair{squat, c.squat}}) {
      SCOPED_TRACE(std::to_string(screen.window_width) + "x" + std::to_string(screen.window_height));
      const Rect got = img.rect(screen);
      EXPECT_NEAR(got.x, want.x, 0.01f);
      EXPECT_NEAR(got.y, want.y, 0.01f);
      EXPECT_NEAR(got.width, want.width, 0.01f);
      EXPECT_NEAR(got.height, want.height, 0.01f);
    }
  }
}

TEST_F(UiTest, ARowWiderThanTheWindowShrinksAsAWhole) {
  // Three slots of a row 600 wide: on a 480-wide window (scale 480/720) the row would need 400
  // pixels and fits; on a 360 x 800 one (scale 0.5) it needs 300 and fits; with the row declared
  // 900 wide it needs 450 at scale 0.5 and shrinks to 360/450 = 0.8 of its width, text with it.
  struct Case {
    float fit_width;
    Screen screen;
    float shrink;
  };
  for (const Case& c : {Case{600, Screen::fit(480, 1000), 1.0f}, Case{600, Screen::fit(360, 800), 1.0f},
                        Case{900, Screen::fit(360, 800), 0.8f}}) {
    SCOPED_TRACE(c.fit_width);
    const float k = c.screen.hud_scale();
    float right_edge = -1e9f, left_edge = 1e9f;
    for (float x : {-200.0f, 0.0f, 200.0f}) {
      UiLabel& slot = e.create_object("Slot").add_component<UiLabel>();
      slot.area = UiArea::hud;
      slot.anchor = Anchor::bottom;
      slot.pivot = {0.5f, 1};
      slot.fit_width = c.fit_width;
      slot.offset = {x, -10};
      slot.size = {180, 40};
      const UiElement::Placement at = slot.place(c.screen);
      EXPECT_NEAR(at.rect.width, 180 * k * c.shrink, 0.01f);
      EXPECT_NEAR(at.rect.height, 40 * k, 0.01f) << "only the width gives";
      EXPECT_NEAR(at.scale, k * c.shrink, 0.001f);
      right_edge = std::max(right_edge, at.rect.x + at.rect.width);
      left_edge = std::min(left_edge, at.rect.x);
    }
    EXPECT_GE(left_edge, 0.0f);
    EXPECT_LE(right_edge, static_cast<float>(c.screen.width));
  }
}

TEST_F(UiTest, ButtonCallsPressAndReleaseOncePerPress) {
  const vec2 in{150, 150}, out{400, 150};
  struct Case {
    const char* name;
    std::vector<std::function<void(Input&)>> frames;
    int downs, ups;
  };
  const std::vector<Case> cases = {
      {"touch held for frames", {[&](Input& i) { i.touch_begin(0, in); }, nullptr, nullptr,
                                 [&](Input& i) { i.touch_end(0, in); }, nullptr}, 1, 1},
      {"click within one frame", {[&](Input& i) {
                                    i.touch_begin(Input::kMouseTouch, in);
                                    i.touch_end(Input::kMouseTouch, in);
                                  }, nullptr}, 1, 1},
      {"dragged off keeps holding", {[&](Input& i) { i.touch_begin(0, in); },
                                     [&](Input& i) { i.touch_move(0, out); }, nullptr}, 1, 0},
      {"went down elsewhere and slid on", {[&](Input& i) { i.touch_begin(0, out); },
                                           [&](Input& i) { i.touch_move(0, in); },
                                           [&](Input& i) { i.touch_end(0, in); }}, 0, 0},
      {"two fingers, let go when the last lifts", {[&](Input& i) { i.touch_begin(0, in); },
                                                  [&](Input& i) { i.touch_begin(1, in); },
                                                  [&](Input& i) { i.touch_end(0, in); },
                                                  [&](Input& i) { i.touch_end(1, in); }}, 1, 1},
      {"touch and key together", {[&](Input& i) { i.touch_begin(0, in); },
                                  [&](Input& i) { i.press_key(SDL_SCANCODE_LCTRL); },
                                  [&](Input& i) { i.touch_end(0, in); }, nullptr,
                                  [&](Input& i) { i.release_key(SDL_SCANCODE_LCTRL); }}, 1, 1},
      {"key tapped within one frame", {[&](Input& i) {
                                         i.press_key(SDL_SCANCODE_LCTRL);
                                         i.release_key(SDL_SCANCODE_LCTRL);
                                       }, nullptr}, 1, 1},
      {"a virtual touch is not a finger", {[&](Input& i) { i.touch_begin(Input::kVirtualTouch, in); },
                                           [&](Input& i) { i.touch_end(Input::kVirtualTouch, in); }}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ship->downs = ship->ups = 0;
    for (const auto& f : c.frames) frame(f);
    EXPECT_EQ(ship->downs, c.downs);
    EXPECT_EQ(ship->ups, c.ups);
    // Settle: nothing left held for the next case.
    frame([](Input& i) {
      i.touch_end(0, {});
      i.touch_end(1, {});
    });
    frame();
  }
}

TEST_F(UiTest, ButtonPressesOnTheFrameTheTouchGoesDown) {
  frame([](Input& i) { i.touch_begin(0, {150, 150}); });
  EXPECT_EQ(ship->downs, 1);
  EXPECT_EQ(ship->ups, 0);
  EXPECT_TRUE(button->held());
  frame([](Input& i) { i.touch_end(0, {150, 150}); });
  EXPECT_EQ(ship->ups, 1);
  EXPECT_FALSE(button->held());
}

TEST_F(UiTest, AMissingTargetOrOperationIsReportedOnce) {
  LogCapture log(e.log());
  button->target = "Nobody";
  for (int n = 0; n < 4; ++n) {
    frame([](Input& i) { i.press_key(SDL_SCANCODE_LCTRL); });
    frame([](Input& i) { i.release_key(SDL_SCANCODE_LCTRL); });
  }
  EXPECT_EQ(log.count_at_least(LogLevel::warning), 1);
  EXPECT_TRUE(log.contains("UiButton FireButton: no object \"Nobody\""));

  UiButton& other = e.create_object("PauseButton").add_component<UiButton>();
  other.target = "Ship";
  other.press = "Pause_But";
  other.action = "fire";
  for (int n = 0; n < 3; ++n) {
    frame([](Input& i) { i.press_key(SDL_SCANCODE_LCTRL); });
    frame([](Input& i) { i.release_key(SDL_SCANCODE_LCTRL); });
  }
  EXPECT_EQ(log.count_at_least(LogLevel::warning), 2);
  EXPECT_TRUE(log.contains("UiButton PauseButton: \"Ship\" has no operation \"Pause_But\""));
}

TEST_F(UiTest, AHiddenTargetTakesNoPressesAndIsNoFault) {
  LogCapture log(e.log());
  ship->game_object().set_active(false);
  frame([](Input& i) { i.touch_begin(0, {150, 150}); });
  frame([](Input& i) { i.touch_end(0, {150, 150}); });
  EXPECT_EQ(ship->downs, 0);
  EXPECT_EQ(ship->ups, 0);
  EXPECT_EQ(log.count_at_least(LogLevel::warning), 0);
  // Shown again, it answers as before.
  ship->game_object().set_active(true);
  frame([](Input& i) { i.touch_begin(0, {150, 150}); });
  frame([](Input& i) { i.touch_end(0, {150, 150}); });
  EXPECT_EQ(ship->downs, 1);
  EXPECT_EQ(ship->ups, 1);
  // Pressed while hidden and still held when it shows: the press arrives then, once.
  ship->game_object().set_active(false);
  frame([](Input& i) { i.touch_begin(0, {150, 150}); });
  frame();
  EXPECT_EQ(ship->downs, 1);
  ship->game_object().set_active(true);
  frame();
  frame();
  EXPECT_EQ(ship->downs, 2);
  frame([](Input& i) { i.touch_end(0, {150, 150}); });
  EXPECT_EQ(ship->ups, 2);
  EXPECT_EQ(log.count_at_least(LogLevel::warning), 0);
}

}  // namespace
}  // namespace engine
