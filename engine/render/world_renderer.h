#pragma once
// Draws the world as the current camera sees it: the camera's background and any star field, then
// every active object's model (its full 3D transform, flat-shaded by a fixed light, depth-sorted),
// then particles and additive glows.
//
// A frame's model triangles are sorted back to front by their centres and drawn in one call; the
// buffers are kept between frames, so a steady frame does not touch the heap. What lies wholly
// under a large flat opaque face drawn after it (a backdrop's hills over the far sky, say) is left
// out, sky and stars included: only what could not show anyway, so the picture is the same. The soft glow sprite
// is made once for the SDL_Renderer it is first drawn with: a WorldRenderer that outlives its
// SDL_Renderer must be told with forget_renderer() before drawing into a new one. The same goes for
// the soft puff sprite that large smoke and dust particles are drawn with.

#include <memory>
#include <set>
#include <string>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class Engine;
class GameObject;
class ModelLibrary;
struct Screen;

class WorldRenderer {
 public:
  explicit WorldRenderer(const ModelLibrary& models);
  ~WorldRenderer();
  WorldRenderer(const WorldRenderer&) = delete;
  WorldRenderer& operator=(const WorldRenderer&) = delete;
  // Draws into the renderer's current viewport (the view, `screen.width` x `screen.height`).
  void draw(Engine& engine, SDL_Renderer* renderer, const Screen& screen);
  // The renderer the glow sprite was made for is gone (its textures went with it).
  void forget_renderer();

  // What the last frame drew, for tests and the benchmark.
  struct FrameStats {
    int objects = 0;         // objects whose model was drawn
    int culled_objects = 0;  // outside the view
    int triangles = 0;       // after back faces were dropped
    int unlit_triangles = 0;  // of those, left out as they would light no pixel
    int hidden_triangles = 0;  // of those, left out as a nearer opaque face covers all they would light
    int hidden_sky = 0;        // sky bands, stars and whole-view fills left out for the same reason
    int glows = 0;
    int particles = 0;
    int stars = 0;
    int geometry_calls = 0;
  };
  const FrameStats& last_frame() const { return stats_; }

 private:
  struct Frame;  // the buffers kept from frame to frame
  // Leaves out an object whose transform cannot be drawn, with one warning per object name.
  void refuse(Engine& engine, const GameObject& o);
  const ModelLibrary* models_;
  std::unique_ptr<Frame> frame_;
  FrameStats stats_;
  std::set<std::string> refused_names_;
};

}  // namespace engine
