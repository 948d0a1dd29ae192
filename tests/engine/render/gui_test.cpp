// The immediate-mode GUI: buttons hit-tested in view pixels of a letterboxed window, pressing only
// for a touch or click that went down and came up on them, and skins copied from content.

#include "engine/render/gui.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/core/screen.h"
#include "engine/render/ui_assets.h"

namespace engine {
namespace {

// One mouse or finger event, in window coordinates.
struct Ev {
  enum Kind { down, move, up, key_down, key_up } kind;
  float x = 0, y = 0;
};

class GuiTest : public ::testing::Test {
 protected:
  // A square window: the 16:9 view is 1000 x 562, 219 pixels down from the window's top.
  Screen screen = Screen::fit(1000, 1000);
  std::unique_ptr<Input> input_owner = std::make_unique<Input>();
  Input* input_ = input_owner.get();
  Gui gui;
  // The button in view pixels; in the window it spans x 400..600, y 319..419.
  Rect button{400, 100, 200, 100};

  // One frame: this frame's events, then a GUI pass drawing the button. Returns whether it pressed.
  bool frame(const std::vector<Ev>& events) {
    Input& input = *input_;
    input.begin_frame();
    for (const Ev& e : events) {
      SDL_Event sdl{};
      switch (e.kind) {
        case Ev::down:
        case Ev::up:
          sdl.type = e.kind == Ev::down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
          sdl.button.button = SDL_BUTTON_LEFT;
          sdl.button.x = static_cast<int>(e.x);
          sdl.button.y = static_cast<int>(e.y);
          input.handle_event(sdl, screen);
          break;
        case Ev::move:
          sdl.type = SDL_MOUSEMOTION;
          sdl.motion.state = SDL_BUTTON_LMASK;
          sdl.motion.x = static_cast<int>(e.x);
          sdl.motion.y = static_cast<int>(e.y);
          input.handle_event(sdl, screen);
          break;
        case Ev::key_down: input.touch_begin(Input::kVirtualTouch, {e.x, e.y}); break;
        case Ev::key_up: input.touch_end(Input::kVirtualTouch, {e.x, e.y}); break;
      }
    }
    gui.begin_pass(screen, &input);
    const bool pressed = gui.button(button, "OK");
    gui.end_pass();
    return pressed;
  }
};

TEST_F(GuiTest, TheViewIsLetterboxedAsTheCasesAssume) {
  EXPECT_EQ(screen.width, 1000);
  EXPECT_EQ(screen.height, 562);
  EXPECT_EQ(screen.offset_y, 219);
}

TEST_F(GuiTest, ButtonPressesOnlyForAClickThatBeganAndEndedOnIt) {
  struct Case {
    const char* name;
    std::vector<std::vector<Ev>> frames;
    std::vector<bool> pressed;  // per frame
  };
  const std::vector<Case> cases = {
      {"click inside, over two frames", {{{Ev::down, 500, 369}}, {{Ev::up, 500, 369}}}, {false, true}},
      {"click inside within one frame", {{{Ev::down, 450, 330}, {Ev::up, 452, 331}}}, {true}},
      {"held for frames, pressed once on release",
       {{{Ev::down, 500, 369}}, {}, {}, {{Ev::up, 500, 369}}, {}},
       {false, false, false, true, false}},
      // View y 100 is window y 319: a click at window y 150 is in the letterbox band above the view,
      // where a position taken unmapped would have hit the button.
      {"click in the letterbox band above the view", {{{Ev::down, 500, 150}}, {{Ev::up, 500, 150}}}, {false, false}},
      {"click beside the button", {{{Ev::down, 650, 369}}, {{Ev::up, 650, 369}}}, {false, false}},
      {"click just below the button", {{{Ev::down, 500, 420}}, {{Ev::up, 500, 420}}}, {false, false}},
      {"press inside, drag out, release outside",
       {{{Ev::down, 500, 369}}, {{Ev::move, 700, 369}}, {{Ev::up, 700, 369}}},
       {false, false, false}},
      {"press outside, drag in, release inside",
       {{{Ev::down, 700, 369}}, {{Ev::move, 500, 369}}, {{Ev::up, 500, 369}}},
       {false, false, false}},
      {"drag out and back in before release",
       {{{Ev::down, 500, 369}}, {{Ev::move, 700, 369}}, {{Ev::move, 520, 380}}, {{Ev::up, 520, 380}}},
       {false, false, false, true}},
      {"a key's virtual touch never presses",
       {{{Ev::key_down, 500, 150}}, {{Ev::key_up, 500, 150}}},
       {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    input_owner = std::make_unique<Input>();
    input_ = input_owner.get();
    gui = Gui();
    std::vector<bool> got;
    for (const auto& f : c.frames) got.push_back(frame(f));
    EXPECT_EQ(got, c.pressed);
  }
}

TEST_F(GuiTest, AButtonAppearingUnderAHeldFingerDoesNotPress) {
  // The touch went down before any pass saw it (say, while the dialog was closing and opening).
  Input& input = *input_;
  input.begin_frame();
  input.touch_begin(0, {500, 150});
  input.begin_frame();
  gui.begin_pass(screen, &input);
  EXPECT_FALSE(gui.button(button, "OK"));
  input.begin_frame();
  input.touch_end(0, {500, 150});
  gui.begin_pass(screen, &input);
  EXPECT_FALSE(gui.button(button, "OK"));
}

TEST_F(GuiTest, HeldButtonIsRecordedWithThePressedLook) {
  frame({{Ev::down, 500, 369}});
  ASSERT_EQ(gui.commands().size(), 1u);
  EXPECT_TRUE(gui.commands()[0].pressed_look);
  frame({{Ev::move, 700, 369}});
  EXPECT_FALSE(gui.commands()[0].pressed_look);
  EXPECT_EQ(gui.commands()[0].text, "OK");
  EXPECT_EQ(gui.commands()[0].rect, button);
}

TEST_F(GuiTest, SkinsAreCopiedFromContentAndFallBackToTheDefault) {
  UiAssets assets;
  assets.load_text(R"(
[sprite.panel]
size = [32, 32]
[skin.default]
box = { font_size = 18 }
[skin.dialog]
font_size = 26
box    = { font_size = 36, alignment = "upper-center", text = "#ff0000", background = "panel" }
button = { alignment = "lower-right", content_offset = [0, 4] }
)",
                   "ui.toml");
  Gui g;
  g.set_skin_source(&assets);
  EXPECT_EQ(g.skin().box.font_size, 18) << "the content's default skin is the current one";

  g.set_skin(SkinRef("dialog"));
  EXPECT_EQ(g.skin().box.font_size, 36);
  EXPECT_EQ(g.skin().box.alignment, TextAlign::upper_center);
  EXPECT_EQ(g.skin().box.normal_text, (Color{1, 0, 0, 1}));
  EXPECT_EQ(g.skin().box.background, SpriteRef("panel"));
  EXPECT_EQ(g.skin().button.content_offset, vec2(0, 4));

  // Restyling the current skin (as a dialog does every pass) leaves the content's skin alone.
  g.skin().box.font_size = 99;
  g.skin().button.font_size = 0;
  g.begin_pass(Screen{}, nullptr);
  g.box({0, 0, 10, 10}, "Pause");
  g.button({0, 0, 10, 10}, "Resume");
  EXPECT_EQ(g.commands()[0].style.font_size, 99);
  EXPECT_EQ(g.commands()[1].style.font_size, 26) << "size 0 takes the skin's own size";
  EXPECT_EQ(assets.skin(SkinRef("dialog"))->box.font_size, 36);
  g.set_skin(SkinRef("dialog"));
  EXPECT_EQ(g.skin().box.font_size, 36);

  g.set_skin(SkinRef());
  EXPECT_EQ(g.skin().box.font_size, 18);
  g.set_skin(SkinRef("no_such_skin"));
  EXPECT_EQ(g.skin().box.font_size, 18);

  Gui bare;  // no content at all: the built-in skin, text at 20 pixels
  bare.set_skin(SkinRef("dialog"));
  bare.begin_pass(Screen{}, nullptr);
  bare.label({0, 0, 10, 10}, "x");
  EXPECT_EQ(bare.commands()[0].style.font_size, 20);
  EXPECT_EQ(bare.texture_size(SpriteRef("panel")), vec2(0.0f));
  EXPECT_EQ(g.texture_size(SpriteRef("panel")), vec2(32.0f));
}

}  // namespace
}  // namespace engine
