#pragma once
// A small game scene for the play tests: the controller with its seven level scripts, the score
// keeper, the HUD objects they drive and the services of a real run (screen, GUI, input, audio, a
// key store in memory). It is registered as "snake1" so a boss defeat can reload it, beside an empty
// "Menus" for the dialogs' way out.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/platform/engine_behaviours.h"
#include "engine/platform/key_store.h"
#include "engine/core/screen.h"
#include "engine/render/gui.h"
#include "engine/render/ui.h"
#include "game/menu/menu_start.h"
#include "game/play/game_manager.h"
#include "game/play/game_ui.h"
#include "game/player/player_controller1.h"
#include "game/register.h"

namespace play_testing {

inline std::string play_scene_text() {
  std::string s = R"(
[[object]]
template = "T_GameUI"
name = "GameUI"
[[object]]
template = "T_Keeper"
[[object]]
template = "T_Label"
name = "ZoneText"
[[object]]
template = "T_Label"
name = "TimeObj"
[[object]]
template = "T_Label"
name = "ScoreObj"
[[object]]
template = "T_Label"
name = "UI_HiScore"
[[object]]
name = "Scenery6"
[[object]]
name = "Scenery7"
)";
  for (int n = 1; n <= 7; ++n) {
    // A slot: its own image, a nested image deeper in its tree and the caption label.
    s += "[[object]]\ntemplate = \"T_Image\"\nname = \"Bounce_B" + std::to_string(n) +
         "\"\n[[object.children]]\nname = \"frame\"\n[[object.children.children]]\ntemplate = \"T_Image\"\n"
         "[[object.children]]\ntemplate = \"T_Label\"\n";
  }
  for (int n = 1; n <= 4; ++n) s += "[[object]]\nname = \"MagicBall" + std::to_string(n) + "\"\nactive = false\n";
  for (int n = 1; n <= 5; ++n) s += "[[object]]\ntemplate = \"T_Image\"\nname = \"PlayLift" + std::to_string(n) + "\"\n";
  return s;
}

constexpr const char* kPlayTemplates = R"(
[T_GameUI.GameUI]
SelectImg = "lit"
UnSelectImg = "plain"
gui_dialogb = "backdrop"
ZoneText = "ZoneText"
TimeObj = "TimeObj"
Level6Obj = "Scenery6"
Level7Obj = "Scenery7"
Bounce_B1 = "Bounce_B1"
Bounce_B2 = "Bounce_B2"
Bounce_B3 = "Bounce_B3"
Bounce_B4 = "Bounce_B4"
Bounce_B5 = "Bounce_B5"
Bounce_B6 = "Bounce_B6"
Bounce_B7 = "Bounce_B7"
MagicBall1 = "MagicBall1"
MagicBall2 = "MagicBall2"
MagicBall3 = "MagicBall3"
MagicBall4 = "MagicBall4"
PlayLift1 = "PlayLift1"
PlayLift2 = "PlayLift2"
PlayLift3 = "PlayLift3"
PlayLift4 = "PlayLift4"
PlayLift5 = "PlayLift5"
[T_GameUI.Level1]
enabled = false
[T_GameUI.Level2]
enabled = false
[T_GameUI.Level3]
enabled = false
[T_GameUI.Level4]
enabled = false
[T_GameUI.Level5]
enabled = false
[T_GameUI.Level6]
enabled = false
[T_GameUI.Level7]
enabled = false

[T_Keeper.GameManager]
ScoreObj = "ScoreObj"
UI_HiScore = "UI_HiScore"

[T_Label.UiLabel]
text = "placeholder"

[T_Image.UiImage]
sprite = "plain"
)";

class PlayScene : public ::testing::Test {
 protected:
  static constexpr double kStep = 1.0 / 60.0;

  void SetUp() override {
    game::run_state.reset();

    engine::register_engine_behaviours(e.registry());
    game::register_behaviours(e.registry());
    e.templates().load_templates_text(kPlayTemplates, "play_test.toml", e.registry());
    e.templates().load_scene_text(play_scene_text(), "scenes/snake1.toml", e.registry());
    e.templates().load_scene_text("", "scenes/Menus.toml", e.registry());
    e.templates().resolve();
    screen.width = 1920;
    screen.height = 1080;
    input.set_screen(screen);
    e.set_store(&store);
    e.set_service(&screen);
    e.set_service(&gui);
    e.set_service(&input);
    e.set_service(&audio);
    e.poll_input = [this](engine::Engine&) {
      input.begin_frame();
      if (next_input) next_input();
      next_input = nullptr;
    };
    e.draw = [this](engine::Engine& en) {
      gui.begin_pass(screen, &input);
      en.run_gui_pass();
      gui.end_pass();
    };
  }

  // Builds the scene and runs its first frame (every start hook).
  void start_scene() {
    e.build_scene(*e.templates().find_scene("snake1"));
    frame();
  }

  void frame() { e.frame(kStep); }
  // Runs frames until game time reaches `t` (frames stamped at `t` included), or until the game
  // stands still (a dialog holds it).
  void run_until(double t) {
    while (e.time().time() + 1e-6 < t) {
      frame();
      if (e.time().time_scale() == 0.0f) return;
    }
  }
  void run_for(double seconds) { run_until(e.time().time() + seconds); }

  game::GameUI& ui() const { return *e.find_object_of_type<game::GameUI>(); }
  game::GameManager& keeper() const { return *e.find_object_of_type<game::GameManager>(); }
  engine::GameObject& object(const std::string& name) const {
    for (engine::GameObject* o : e.objects()) {
      if (o->name() == name && !o->destroy_pending()) return *o;
    }
    throw std::runtime_error("no object " + name);
  }
  engine::UiLabel& label(const std::string& name) const {
    return *object(name).get_component_in_children<engine::UiLabel>(true);
  }

  // A tap: down in one frame, up in the next, at a view pixel.
  void tap(engine::vec2 at) {
    next_input = [this, at] { input.touch_begin(1, at); };
    frame();
    next_input = [this, at] { input.touch_end(1, at); };
    frame();
  }
  void press_escape() {
    next_input = [this] { input.press_key(SDL_SCANCODE_ESCAPE); };
    frame();
    next_input = [this] { input.release_key(SDL_SCANCODE_ESCAPE); };
    frame();
  }

  engine::Engine e;
  engine::KeyStore store;
  engine::Screen screen;
  engine::Gui gui;
  engine::Input input;
  engine::Audio audio;
  std::function<void()> next_input;
};

}  // namespace play_testing
