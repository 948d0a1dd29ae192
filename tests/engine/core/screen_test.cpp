// The screen's rectangles on the window shapes players bring: the HUD's scale from the window's
// smaller side, and the rectangle the dialogs are laid out in.

#include "engine/core/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

class ScreenTest : public ::testing::Test {};

TEST_F(ScreenTest, HudScaleAndDialogRectFollowTheWindowShape) {
  struct Case {
    int w, h;
    float hud_scale;
    Rect dialog;  // in view pixels
  };
  const std::vector<Case> cases = {
      // 16:9 and wider: the dialogs take the view, the HUD scales with it.
      {1280, 720, 1.0f, {0, 0, 1280, 720}},
      {1920, 1080, 1.5f, {0, 0, 1920, 1080}},
      {2340, 1080, 1.5f, {0, 0, 1920, 1080}},
      // Narrower: the dialogs take the window's width, 7/10 of it high (at most the window), centred
      // on the view and rounded down to whole pixels. The HUD takes the window's smaller side where
      // the bands above and below the view hold it (phones held upright), else the view's scale.
      {720, 1560, 1.0f, {0, -50, 720, 504}},
      {1080, 2340, 1.5f, {0, -75, 1080, 756}},
      {1024, 768, 0.8f, {0, -70, 1024, 716}},
      {1280, 800, 1.0f, {0, -40, 1280, 800}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const Screen s = Screen::fit(c.w, c.h);
    EXPECT_FLOAT_EQ(s.hud_scale(), c.hud_scale);
    EXPECT_EQ(s.dialog_rect(), c.dialog);
    EXPECT_TRUE(s.dialog_rect().inside(s.window_rect()));
    EXPECT_EQ(s.window_rect(), (Rect{-static_cast<float>(s.offset_x), -static_cast<float>(s.offset_y),
                                     static_cast<float>(c.w), static_cast<float>(c.h)}));
  }
}

TEST_F(ScreenTest, SafeInsetsKeepTheHudOffTheNotchAndAHandMadeViewIsItsOwnWindow) {
  Screen s = Screen::fit(2340, 1080);
  s.safe_left = 90;  // a notch on the left in landscape
  EXPECT_EQ(s.safe_rect(), (Rect{-120, 0, 2250, 1080}));
  s.safe_left = 5000;  // nonsense is ignored rather than leaving no room at all
  EXPECT_EQ(s.safe_rect(), s.window_rect());

  // A test's 1920 x 1080 view with the default window size behind it.
  Screen view;
  view.width = 1920;
  view.height = 1080;
  EXPECT_EQ(view.window_rect(), view.view_rect());
  EXPECT_EQ(view.dialog_rect(), view.view_rect());
  EXPECT_FLOAT_EQ(view.hud_scale(), 1.5f);
}

}  // namespace
}  // namespace engine
