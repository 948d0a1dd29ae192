#pragma once
// The options screen, opened from the menu and from the pause dialog: the two volumes, fullscreen,
// vsync, the touch buttons (auto, always, never), pausing when the window loses focus, and the
// bindings of fire, the power-up bar and pause with "press a key" rebinding and a reset. It is a
// dialog of the GUI pass, held by whoever opens it (no scene object of its own), and every change
// is applied and saved at once (engine/platform/player_options.h).
//
// Worked like every dialog: a finger or the mouse, or the focus with the arrows, Enter and Escape
// (the pad's d-pad, A and B); Escape or "Back" closes it.

#include <string>

namespace engine {
class Engine;
class Gui;
struct Rect;
}  // namespace engine

namespace game {

class OptionsPanel {
 public:
  void open() {
    open_ = true;
    waiting_for_.clear();
  }
  void close() { open_ = false; }
  bool is_open() const { return open_; }
  // Draws the screen in this GUI pass inside `screen` and answers it; false when it is closed.
  bool on_gui(engine::Engine& engine, engine::Gui& gui, const engine::Rect& screen);
  // The action whose new key is awaited ("" when none).
  const std::string& waiting_for() const { return waiting_for_; }

 private:
  bool open_ = false;
  std::string waiting_for_;
};

}  // namespace game
