#pragma once
// A plain view of the world: every collider filled in a colour of its object's tag, over a dark sky
// with drifting stars. It needs no models, so any scene can be looked at, in the window or in a
// headless screenshot.

struct SDL_Renderer;

namespace engine {

class Engine;

class DebugView {
 public:
  // World units visible from top to bottom; the camera centres on (centre_x, centre_y).
  float view_height = 20.0f;
  float centre_x = 0.0f;
  float centre_y = 1.0f;

  void draw(const Engine& engine, SDL_Renderer* renderer, int width, int height) const;
};

}  // namespace engine
