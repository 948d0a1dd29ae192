#pragma once
// What the UI renderer draws with few calls: its pictures live in a few large textures (atlases),
// and its quads are gathered into batches, one SDL_RenderGeometry call each. A renderer with no GPU
// pays for every draw call and every change of texture more than for the pixels of a HUD, so a
// frame's UI is a handful of calls instead of one per string and per piece of every box.
//
// A quad joins the latest batch of its texture, blend mode and clip unless something drawn in a
// later batch overlaps it; then it starts a new batch at the end. Quads within a batch keep their
// order, and no quad is moved past one it overlaps, so the picture is the same as drawing each quad
// in turn.

#include <SDL.h>

#include <cstddef>
#include <vector>

namespace engine {

// Places rectangles in a texture of a fixed size on shelves (rows of one height), never moving
// one: full is full until reset().
class ShelfPacker {
 public:
  ShelfPacker(int width, int height) : width_(width), height_(height) {}
  // The top-left corner for a w x h piece; false when it does not fit.
  bool place(int w, int h, int& x, int& y);
  void reset();
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  struct Shelf {
    int y, height, used;
  };
  int width_, height_;
  int next_y_ = 0;
  std::vector<Shelf> shelves_;
};

class UiBatcher {
 public:
  struct Key {
    SDL_Texture* texture = nullptr;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    bool clipped = false;
    SDL_Rect clip{};  // in the target's pixels, when clipped
    bool operator==(const Key& o) const {
      return texture == o.texture && blend == o.blend && clipped == o.clipped &&
             (!clipped || (clip.x == o.clip.x && clip.y == o.clip.y && clip.w == o.clip.w && clip.h == o.clip.h));
    }
  };
  struct Quad {
    float x0, y0, x1, y1;  // target pixels
    float u0, v0, u1, v1;  // texture coordinates, 0..1
    SDL_Color color;
  };

  void add(const Key& key, const Quad& q);
  // Draws every batch in order (each with its clip, the renderer's own put back after) and empties
  // the list. Returns the calls made.
  int submit(SDL_Renderer* renderer);
  size_t batches() const { return used_; }

 private:
  struct Batch {
    Key key;
    float x0, y0, x1, y1;  // the bounds of its quads
    std::vector<SDL_Vertex> verts;
  };
  std::vector<Batch> batches_;  // the first used_ are this frame's; the rest keep their buffers
  size_t used_ = 0;
};

}  // namespace engine
