#pragma once
// What a player chooses on the options screen, kept in settings.toml and applied where it acts: the
// two volumes on the audio, fullscreen and vsync on the window, the key and controller bindings and
// the touch buttons' showing on the input; pausing when the window loses focus is for the game to
// ask. Every change is saved at once, through the settings' crash-safe save.
//
//   [audio]    music_volume = 1.0, effects_volume = 1.0     (0 to 1)
//   [window]   fullscreen = false, vsync = true, width = 1280, height = 720,
//              render_scale = "auto" (or 0.5 to 1.0: how finely the world is drawn, see render_scale.h)
//   [controls] touch_buttons = "auto" ("always", "never"), pause_on_focus_loss = true
//   [bindings] fire = ["Left Ctrl", "Space", "pad:a"], ...

#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input.h"

namespace engine {

class Log;
class Presentation;
class Settings;

struct PlayerChoices {
  float music_volume = 1.0f;
  float effects_volume = 1.0f;
  bool fullscreen = false;
  bool vsync = true;
  float render_scale = 0.0f;  // 0: chosen from how long frames take; else 0.5 to 1.0
  Input::TouchButtons touch_buttons = Input::TouchButtons::automatic;
  bool pause_on_focus_loss = true;
};

class PlayerOptions {
 public:
  // Reads the choices from `settings` and applies them (the window's once it opens: apply_window).
  PlayerOptions(Settings& settings, Presentation& presentation, Log& log);

  const PlayerChoices& choices() const { return choices_; }
  // Applies `c` and saves it.
  void choose(const PlayerChoices& c);
  // The window's part (fullscreen, vsync), for when the window has just opened.
  void apply_window();
  // The window's size and fullscreen as the player left them, written when the game closes.
  void remember_window();

  // The actions a player may rebind, in the order the options screen lists them.
  static const std::vector<std::string>& actions();
  std::vector<std::string> bindings(std::string_view action) const;
  // `names` replace the action's bindings (applied and saved).
  void rebind(std::string_view action, const std::vector<std::string>& names);
  // Every action back to its defaults (the [bindings] table goes).
  void reset_bindings();

  static const char* touch_buttons_name(Input::TouchButtons mode);

 private:
  void apply();
  void save();
  void warn_unknown();
  float read_render_scale() const;

  Settings& settings_;
  Presentation& presentation_;
  Log& log_;
  PlayerChoices choices_;
};

}  // namespace engine
