// Menus and dialogs without a pointer: the focus moves by where the buttons stand, the first move
// only shows it, Enter presses the focused button, Escape the cancel choice; a finger or the mouse
// hides it again. The GUI's own buttons and the scene's on-screen buttons follow the same rules.

#include "engine/render/focus.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/render/gui.h"
#include "engine/render/ui.h"

namespace engine {
namespace {

// A dialog's worth of buttons: two side by side on top, one wide one below.
//   [ A ] [ B ]
//   [    C    ]
const std::vector<Rect> kLayout{{100, 100, 100, 50}, {300, 100, 100, 50}, {100, 300, 300, 50}};

TEST(MoveFocus, GoesToTheNearestButtonThatWay) {
  const struct {
    const char* label;
    size_t from;
    FocusMove move;
    size_t to;
  } cases[] = {
      {"right of A is B", 0, FocusMove::right, 1},
      {"left of B is A", 1, FocusMove::left, 0},
      {"below A is C", 0, FocusMove::down, 2},
      {"below B is C too", 1, FocusMove::down, 2},
      {"above C, the nearer of A and B", 2, FocusMove::up, 0},
      {"nothing left of A: it stays", 0, FocusMove::left, 0},
      {"nothing below C: it stays", 2, FocusMove::down, 2},
      {"next goes round in order", 2, FocusMove::next, 0},
      {"no move", 1, FocusMove::none, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(move_focus(kLayout, c.from, c.move), c.to) << c.label;
  EXPECT_EQ(move_focus({}, 0, FocusMove::down), 0u);
  EXPECT_EQ(move_focus(kLayout, 7, FocusMove::down), 0u) << "a focus past the end starts again";
}

class GuiFocusTest : public ::testing::Test {
 protected:
  Screen screen{1280, 720, 0, 0, 1.0f, 1280, 720};
  Input input;
  Gui gui;
  std::string pressed;  // what the last pass pressed

  // One frame with `key` tapped (none: 0), then a pass drawing the dialog.
  void pass(Key key = SDL_SCANCODE_UNKNOWN, bool two_buttons = false) {
    input.begin_frame();
    if (key != SDL_SCANCODE_UNKNOWN) {
      input.press_key(key);
    }
    gui.begin_pass(screen, &input);
    pressed.clear();
    if (gui.button(kLayout[0], "Resume", GuiRole::cancel)) pressed += "Resume";
    if (gui.button(kLayout[1], "Main menu")) pressed += "Main menu";
    if (!two_buttons && gui.button(kLayout[2], "Options")) pressed += "Options";
    gui.end_pass();
    if (key != SDL_SCANCODE_UNKNOWN) input.release_key(key);
  }
  int focused_index() const {
    int i = 0, found = -1;
    for (const GuiCommand& c : gui.commands()) {
      if (c.kind != GuiCommand::Kind::button) continue;
      if (c.focused) found = i;
      ++i;
    }
    return found;
  }
};

TEST_F(GuiFocusTest, KeysMoveTheFocusAndPressButtons) {
  pass();
  EXPECT_EQ(focused_index(), -1) << "no focus shown before a key is used";
  pass(SDL_SCANCODE_DOWN);
  EXPECT_EQ(focused_index(), 0) << "the first move shows the focus where it is";
  pass(SDL_SCANCODE_RIGHT);
  EXPECT_EQ(focused_index(), 1);
  pass(SDL_SCANCODE_DOWN);
  EXPECT_EQ(focused_index(), 2);
  pass(SDL_SCANCODE_TAB);
  EXPECT_EQ(focused_index(), 0);
  pass(SDL_SCANCODE_RIGHT);
  pass(SDL_SCANCODE_RETURN);
  EXPECT_EQ(pressed, "Main menu");
  pass(SDL_SCANCODE_SPACE);
  EXPECT_EQ(pressed, "Main menu") << "Space presses too";
  pass(SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(pressed, "Resume") << "Escape takes the cancel choice wherever the focus is";
}

TEST_F(GuiFocusTest, AFingerHidesTheFocusAndOtherButtonsStartItAgain) {
  pass(SDL_SCANCODE_DOWN);
  pass(SDL_SCANCODE_RIGHT);
  ASSERT_EQ(focused_index(), 1);
  input.begin_frame();
  input.touch_begin(1, {10, 10});
  gui.begin_pass(screen, &input);
  gui.button(kLayout[0], "Back");
  gui.end_pass();
  EXPECT_EQ(focused_index(), -1) << "a finger hides it";
  // A dialog with other buttons: the focus starts on its first, and a key held over from the last
  // one presses nothing in the pass it first shows.
  pass(SDL_SCANCODE_RETURN, true);
  EXPECT_EQ(pressed, "") << "new buttons take no press in their first pass";
  pass(SDL_SCANCODE_RETURN, true);
  EXPECT_EQ(pressed, "Resume");
}

// The scene's on-screen buttons: the focus keeps to the topmost layer that has focusable buttons
// (an open dialog's), starts on the one marked first, and presses through the button's own update.
class UiFocusTest : public ::testing::Test {
 protected:
  Engine e;
  Input input;
  UiFocus focus;
  Screen screen{1280, 720, 0, 0, 1.0f, 1280, 720};
  std::vector<std::string> calls;

  struct Recorder : Behaviour {
    std::vector<std::string>* calls = nullptr;
    void Hit() { calls->push_back(game_object().name()); }
    static void describe(Describe<Recorder>& d) { d.method("Hit", &Recorder::Hit); }
  };

  void SetUp() override {
    e.registry().add<Recorder>("Recorder");
    e.registry().add<UiButton>("UiButton");
    e.set_service(&input);
    e.set_service(&focus);
    input.set_screen(screen);
    e.poll_input = [this](Engine& en) {
      input.begin_frame();
      if (key != SDL_SCANCODE_UNKNOWN) input.press_key(key);
      focus.update(en, input);
    };
  }
  UiButton& button(const std::string& name, Rect r, int layer, bool cancel = false, bool first = false) {
    GameObject& o = e.create_object(name);
    o.add_component<Recorder>().calls = &calls;
    UiButton& b = o.add_component<UiButton>();
    b.offset = {r.x, r.y};
    b.size = {r.width, r.height};
    b.layer = layer;
    b.press = "Hit";
    b.focusable = true;
    b.cancel = cancel;
    b.focus_first = first;
    return b;
  }
  void tap(Key k) {
    key = k;
    e.frame(1.0 / 60);
    input.release_key(k);
    key = SDL_SCANCODE_UNKNOWN;
    e.frame(1.0 / 60);
  }
  std::string focused() const {
    const UiButton* b = focus.focused(e);
    return b ? b->game_object().name() : "";
  }
  Key key = SDL_SCANCODE_UNKNOWN;
};

TEST_F(UiFocusTest, TheTopLayerTakesTheFocusAndButtonsPressThroughIt) {
  button("Left", kLayout[0], 4);
  button("Right", kLayout[1], 4);
  button("Start", kLayout[2], 4, false, true);
  e.frame(1.0 / 60);
  EXPECT_EQ(focused(), "Start") << "it starts on the button marked first";
  EXPECT_FALSE(focus.visible());
  tap(SDL_SCANCODE_UP);
  EXPECT_TRUE(focus.visible());
  EXPECT_EQ(focused(), "Start") << "the first move only shows it";
  tap(SDL_SCANCODE_UP);
  EXPECT_EQ(focused(), "Left");
  tap(SDL_SCANCODE_RETURN);
  EXPECT_EQ(calls, std::vector<std::string>{"Left"});

  // A dialog over it: only its buttons can be reached, and Escape takes its cancel choice.
  GameObject* dialog = &e.create_object("Dialog");
  UiButton& ok = button("OK", {500, 500, 100, 50}, 22);
  UiButton& stay = button("Stay", {700, 500, 100, 50}, 22, true);
  ok.game_object().set_parent(dialog);
  stay.game_object().set_parent(dialog);
  e.frame(1.0 / 60);
  EXPECT_EQ(focused(), "OK");
  tap(SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(calls.back(), "Stay");
  dialog->set_active(false);
  e.frame(1.0 / 60);
  EXPECT_EQ(focused(), "Start") << "closed, the screen under it has the focus again";
  calls.clear();
  tap(SDL_SCANCODE_ESCAPE);
  EXPECT_TRUE(calls.empty()) << "no cancel choice on the menu itself";
  EXPECT_FALSE(focus.cancel_taken());
}

}  // namespace
}  // namespace engine
