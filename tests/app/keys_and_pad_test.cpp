// The game by keyboard and by game controller alone: the menu's buttons reached and pressed through
// the focus, one dialog at a time in the menu, pause by the controller's Start in play, and each
// play dialog answered from the keys or the pad. The controller is SDL's virtual one, so its events
// come the way a real pad's do.

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "app/session.h"
#include "engine/core/engine.h"
#include "engine/render/focus.h"
#include "engine/render/ui.h"
#include "game/menu/menu_start.h"
#include "game/play/game_ui.h"
#include "game/play/scene_ref.h"
#include "game/state/run_state.h"
#include "helpers/files.h"
#include "helpers/game_frame.h"
#include "helpers/temp_dir.h"

namespace {

// A virtual pad, plugged in for the test; its events go to the run's input like a real one's.
struct VirtualPad {
  int device = -1;
  SDL_Joystick* joystick = nullptr;
  bool ok = false;
  VirtualPad() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) return;
    device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                       SDL_CONTROLLER_BUTTON_MAX, 0);
    if (device < 0) return;
    joystick = SDL_JoystickOpen(device);
    ok = joystick != nullptr;
  }
  ~VirtualPad() {
    if (joystick) SDL_JoystickClose(joystick);
    if (device >= 0) SDL_JoystickDetachVirtual(device);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
  }
  void set(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0); }
};

class KeysAndPadTest : public ::testing::Test {
 protected:
  void boot_menu(const std::string& ads = "") {
    app::Options o = testing_support::headless_options(data.path());
    if (!ads.empty()) o.ads = ads;
    session = std::make_unique<app::Session>(o);
    std::ostringstream err;
    ASSERT_LT(session->boot(err), 0) << err.str();
    session->presentation().start_headless(engine::Screen{});
    hook_input();
    frame();
  }
  void boot_zone(int zone) {
    session = testing_support::boot_invincible_zone(data.path(), zone);
    ASSERT_NE(session, nullptr);
    session->presentation().start_headless(engine::Screen{});
    hook_input();
  }
  void hook_input() {
    session->presentation().feed_input = [this](engine::Input& in) {
      // The pad's events, as the window's loop would poll them.
      SDL_JoystickUpdate();
      SDL_GameControllerUpdate();
      SDL_Event ev;
      while (SDL_PollEvent(&ev)) in.handle_event(ev, in.screen());
      if (next) next(in);
      next = nullptr;
    };
  }
  engine::Engine& engine() { return session->engine(); }
  void frame() { engine().frame(1.0 / 60.0); }
  // A key tapped: down in one frame, up in the next.
  void key(SDL_Scancode k) {
    next = [k](engine::Input& in) { in.press_key(k); };
    frame();
    next = [k](engine::Input& in) { in.release_key(k); };
    frame();
  }
  void button(VirtualPad& pad, SDL_GameControllerButton b) {
    pad.set(b, true);
    frame();
    pad.set(b, false);
    frame();
  }
  std::string focused() {
    const auto* focus = engine().service<engine::UiFocus>();
    const engine::UiButton* b = focus ? focus->focused(engine()) : nullptr;
    return b ? b->game_object().name() : "";
  }
  bool shown(const char* name) {
    const engine::GameObject* o = game::find_in_scene(engine(), name);
    return o && o->active_self();
  }
  game::GameUI& ui() { return *engine().find_object_of_type<game::GameUI>(); }

  testing_support::TempDir data;
  std::unique_ptr<app::Session> session;
  std::function<void(engine::Input&)> next;
};

TEST_F(KeysAndPadTest, TheKeysReachEveryPartOfTheMenu) {
  boot_menu();
  frame();
  EXPECT_EQ(focused(), "StartBut");
  key(SDL_SCANCODE_DOWN);
  EXPECT_TRUE(engine().service<engine::UiFocus>()->visible());
  EXPECT_EQ(focused(), "StartBut") << "the first key shows where the focus is";
  key(SDL_SCANCODE_UP);
  EXPECT_EQ(focused(), "ArrowLeft");
  key(SDL_SCANCODE_RETURN);
  EXPECT_EQ(game::run_state.menu.which_zone, 7);
  key(SDL_SCANCODE_RIGHT);
  EXPECT_EQ(focused(), "ArrowRight");
  key(SDL_SCANCODE_SPACE);
  EXPECT_EQ(game::run_state.menu.which_zone, 1);
  key(SDL_SCANCODE_DOWN);
  EXPECT_EQ(focused(), "StartBut");
  key(SDL_SCANCODE_RIGHT);
  EXPECT_EQ(focused(), "MusicBut");
  const int music = game::run_state.menu.is_music_on;
  key(SDL_SCANCODE_RETURN);
  EXPECT_NE(game::run_state.menu.is_music_on, music) << "the music switch is pressed";
  key(SDL_SCANCODE_UP);
  key(SDL_SCANCODE_UP);
  EXPECT_EQ(focused().rfind("double", 0), 0u) << "the weapon tiles are reached: " << focused();
}

TEST_F(KeysAndPadTest, OneDialogAtATimeInTheMenu) {
  boot_menu();
  key(SDL_SCANCODE_ESCAPE);
  ASSERT_TRUE(shown("DialogExit"));
  EXPECT_EQ(focused(), "ExitCancel") << "the dialog takes the focus, on its safe choice";
  key(SDL_SCANCODE_ESCAPE);
  EXPECT_FALSE(shown("DialogExit")) << "Escape is the dialog's cancel";
  frame();
  EXPECT_FALSE(shown("DialogExit"));

  engine().find_object_of_type<game::MenuStart>()->Open_DialoVideo();
  frame();
  key(SDL_SCANCODE_ESCAPE);
  EXPECT_FALSE(shown("DialogVideo")) << "Escape closes the video offer";
  EXPECT_FALSE(shown("DialogExit")) << "and opens no exit dialog over it";
  EXPECT_EQ(focused(), "StartBut");
}

TEST_F(KeysAndPadTest, AControllerPicksAZoneAndStartsIt) {
  VirtualPad pad;
  if (!pad.ok) GTEST_SKIP() << "no virtual controller: " << SDL_GetError();
  boot_menu();
  button(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);  // shows the focus
  button(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
  EXPECT_EQ(focused(), "ArrowLeft");
  button(pad, SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(game::run_state.menu.which_zone, 7);
  button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  button(pad, SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(game::run_state.menu.which_zone, 1);
  button(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  ASSERT_EQ(focused(), "StartBut");
  button(pad, SDL_CONTROLLER_BUTTON_A);
  for (int i = 0; i < 600 && engine().scene_name() != "snake1"; ++i) frame();
  EXPECT_EQ(engine().scene_name(), "snake1");
}

TEST_F(KeysAndPadTest, StartPausesPlayAndTheDialogAnswersThePad) {
  VirtualPad pad;
  if (!pad.ok) GTEST_SKIP() << "no virtual controller: " << SDL_GetError();
  boot_zone(1);
  for (int i = 0; i < 180; ++i) frame();  // past the start's no-exit time
  button(pad, SDL_CONTROLLER_BUTTON_START);
  ASSERT_EQ(ui().Mode, game::GameUI::kPaused);
  EXPECT_EQ(engine().time().time_scale(), 0.0f);
  button(pad, SDL_CONTROLLER_BUTTON_B);
  EXPECT_EQ(ui().Mode, game::GameUI::kPlaying) << "B takes \"Resume\"";
  button(pad, SDL_CONTROLLER_BUTTON_START);
  button(pad, SDL_CONTROLLER_BUTTON_START);
  EXPECT_EQ(ui().Mode, game::GameUI::kPlaying) << "Start again resumes";
  // "Main menu" by the d-pad and A.
  button(pad, SDL_CONTROLLER_BUTTON_START);
  button(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);  // shows the focus, on "Resume"
  button(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  const std::vector<uint32_t> px = testing_support::draw_frame(*session, "pause_focus.png");
  const auto main_menu = [this]() -> const engine::GuiCommand* {
    for (const engine::GuiCommand& c : session->presentation().gui().commands())
      if (c.kind == engine::GuiCommand::Kind::button && c.text == "Main menu") return &c;
    return nullptr;
  };
  ASSERT_NE(main_menu(), nullptr);
  EXPECT_TRUE(main_menu()->focused) << "the focus frame is on \"Main menu\"";
  // The gold frame is drawn just outside the button.
  const engine::Rect r = main_menu()->rect;
  const uint32_t c = px[static_cast<size_t>(r.y + r.height / 2) * 1280 + static_cast<size_t>(r.x - 5)];
  EXPECT_GT((c >> 16) & 0xff, 200u);
  EXPECT_GT((c >> 8) & 0xff, 150u);
  EXPECT_LT(c & 0xff, 120u);
  button(pad, SDL_CONTROLLER_BUTTON_A);
  for (int i = 0; i < 600 && engine().scene_name() != "Menus"; ++i) frame();
  EXPECT_EQ(engine().scene_name(), "Menus");
}

TEST_F(KeysAndPadTest, TheContinueOfferAndTheGameOverAreAnsweredFromTheKeysAndIgnoreEscape) {
  boot_zone(1);
  frame();
  ui().Mode = game::GameUI::kContinue;
  frame();
  key(SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(ui().Mode, game::GameUI::kContinue) << "Escape does nothing over the continue offer";
  key(SDL_SCANCODE_RETURN);
  EXPECT_EQ(ui().Mode, game::GameUI::kPlaying) << "Enter takes the focused \"OK\"";

  // Game over: Escape does nothing either, and Enter takes its one choice, the menu.
  ui().Mode = game::GameUI::kGameOver;
  frame();
  key(SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(ui().Mode, game::GameUI::kGameOver);
  key(SDL_SCANCODE_RETURN);
  for (int i = 0; i < 600 && engine().scene_name() != "Menus"; ++i) frame();
  EXPECT_EQ(engine().scene_name(), "Menus");
}

// With ads off there is no video to come: "Watch" leaves the offer open and says so.
TEST_F(KeysAndPadTest, WithNoAdProviderTheOfferSaysThereIsNoVideo) {
  boot_menu("off");
  frame();
  engine().find_object_of_type<game::MenuStart>()->Open_DialoVideo();
  frame();
  EXPECT_EQ(focused(), "RewardOK");
  key(SDL_SCANCODE_RETURN);
  EXPECT_TRUE(shown("DialogVideo"));
  const engine::GameObject* label = game::find_in_scene(engine(), "reward_oktxt");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->get_component_in_children<engine::UiLabel>(true)->text, "No video now");
}

// A dialog open when the window changes shape is laid out again for it, and a finger presses it
// where it is drawn now.
TEST_F(KeysAndPadTest, ADialogIsLaidOutAgainWhenTheWindowChanges) {
  boot_zone(1);
  for (int i = 0; i < 180; ++i) frame();
  key(SDL_SCANCODE_ESCAPE);
  ASSERT_EQ(ui().Mode, game::GameUI::kPaused);
  const auto resume_rect = [this] {
    for (const engine::GuiCommand& c : session->presentation().gui().commands())
      if (c.kind == engine::GuiCommand::Kind::button && c.text == "Resume") return c.rect;
    return engine::Rect{};
  };
  const engine::Rect before = resume_rect();
  session->presentation().start_headless(engine::Screen::fit(720, 1560));  // a phone held upright
  hook_input();
  frame();
  const engine::Rect after = resume_rect();
  EXPECT_FALSE(after == before);
  // (Upright the pause stands in the band below the view, clear of the ship: on the window still.)
  EXPECT_TRUE(after.inside(session->presentation().screen().window_rect())) << "drawn inside the new screen";
  const engine::vec2 at{after.x + after.width / 2, after.y + after.height / 2};
  next = [at](engine::Input& in) { in.touch_begin(1, at); };
  frame();
  next = [at](engine::Input& in) { in.touch_end(1, at); };
  frame();
  EXPECT_EQ(ui().Mode, game::GameUI::kPlaying) << "pressed where it is drawn now";
}

// The options screen from the menu, worked by the keys: a volume and a switch changed are applied
// and written to settings.toml at once, and a new run starts with them; a key is rebound by
// pressing it.
TEST_F(KeysAndPadTest, TheOptionsScreenAppliesAndKeepsWhatThePlayerChooses) {
  boot_menu();
  frame();
  key(SDL_SCANCODE_DOWN);  // shows the focus on START
  key(SDL_SCANCODE_RIGHT);
  key(SDL_SCANCODE_DOWN);
  ASSERT_EQ(focused(), "OptionsBut");
  key(SDL_SCANCODE_RETURN);
  frame();
  const auto button_text = [this](size_t n) {
    size_t i = 0;
    for (const engine::GuiCommand& c : session->presentation().gui().commands()) {
      if (c.kind != engine::GuiCommand::Kind::button) continue;
      if (i++ == n) return c.text;
    }
    return std::string();
  };
  ASSERT_EQ(button_text(0), "-") << "the options screen is open, music volume first";
  testing_support::draw_frame(*session, "options_screen.png");
  key(SDL_SCANCODE_RETURN);  // music volume down a tenth
  EXPECT_FLOAT_EQ(session->presentation().audio().music_volume(), 0.9f);
  key(SDL_SCANCODE_DOWN);
  key(SDL_SCANCODE_DOWN);
  key(SDL_SCANCODE_DOWN);
  key(SDL_SCANCODE_DOWN);  // touch buttons
  key(SDL_SCANCODE_RETURN);
  EXPECT_EQ(session->presentation().input().touch_buttons(), engine::Input::TouchButtons::always);
  key(SDL_SCANCODE_DOWN);
  key(SDL_SCANCODE_DOWN);  // fire's bindings
  key(SDL_SCANCODE_RETURN);
  EXPECT_EQ(button_text(8), "Press a key or button...");
  key(SDL_SCANCODE_F);     // pressed while it waits: fire is F now, and the pad's button stays
  const auto fire = session->presentation().input().binding_names("fire");
  EXPECT_EQ(fire, (std::vector<std::string>{"F", "pad:a"}));
  key(SDL_SCANCODE_ESCAPE);  // back to the menu
  EXPECT_EQ(focused(), "OptionsBut");
  EXPECT_FALSE(shown("DialogExit")) << "Escape closed the options, and opened nothing else";

  session.reset();  // the saves are off the frame, and all done when the run ends
  const std::string saved = testing_support::read_bytes(data.path() + "/settings.toml");
  EXPECT_NE(saved.find("music_volume = 0.9"), std::string::npos) << saved;
  EXPECT_NE(saved.find("touch_buttons = 'always'"), std::string::npos) << saved;
  EXPECT_NE(saved.find("fire = [ 'F', 'pad:a' ]"), std::string::npos) << saved;

  boot_menu();
  EXPECT_FLOAT_EQ(session->presentation().audio().music_volume(), 0.9f) << "a new run starts with them";
  EXPECT_EQ(session->presentation().input().binding_names("fire"), (std::vector<std::string>{"F", "pad:a"}));
}

}  // namespace
