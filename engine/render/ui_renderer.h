#pragma once
// Draws the UI layer (images, labels, on-screen buttons, the floating joystick) and then the GUI
// pass's commands, over the world. Text comes from SDL2_ttf (DejaVu Sans) with rendered strings
// cached between frames.

#include <memory>

struct SDL_Renderer;

namespace engine {

class Engine;
class Gui;
class UiAssets;
struct JoystickState;
struct Screen;

class UiRenderer {
 public:
  UiRenderer(const UiAssets& assets, SDL_Renderer* renderer);
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  void draw_ui(Engine& engine, const Screen& screen);
  void draw_joystick(const JoystickState& joystick, const Screen& screen);
  void draw_gui(const Gui& gui, const Screen& screen);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
