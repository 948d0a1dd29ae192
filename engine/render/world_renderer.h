#pragma once
// Draws the world as the current camera sees it: the camera's background and any star field, then
// every active object's model (its full 3D transform, flat-shaded by a fixed light, depth-sorted),
// then particles and additive glows.

struct SDL_Renderer;

namespace engine {

class Engine;
class ModelLibrary;
struct Screen;

class WorldRenderer {
 public:
  explicit WorldRenderer(const ModelLibrary& models) : models_(&models) {}
  // Draws into the renderer's current viewport (the view, `screen.width` x `screen.height`).
  void draw(Engine& engine, SDL_Renderer* renderer, const Screen& screen);

 private:
  const ModelLibrary* models_;
};

}  // namespace engine
