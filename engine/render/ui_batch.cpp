#include "engine/render/ui_batch.h"

#include <algorithm>

namespace engine {

bool ShelfPacker::place(int w, int h, int& x, int& y) {
  if (w <= 0 || h <= 0 || w > width_ || h > height_) return false;
  // The lowest shelf that takes it without wasting much of its height; strings of one font size
  // are all one height, so they fill shelves of their own.
  Shelf* best = nullptr;
  for (Shelf& s : shelves_)
    if (s.height >= h && s.height <= h + h / 4 + 2 && s.used + w <= width_ && (!best || s.height < best->height))
      best = &s;
  if (!best) {
    if (next_y_ + h > height_) return false;
    shelves_.push_back({next_y_, h, 0});
    next_y_ += h;
    best = &shelves_.back();
  }
  x = best->used;
  y = best->y;
  best->used += w;
  return true;
}

void ShelfPacker::reset() {
  shelves_.clear();
  next_y_ = 0;
}

namespace {
bool overlap(float ax0, float ay0, float ax1, float ay1, float bx0, float by0, float bx1, float by1) {
  // Quads that only touch share no pixel: each pixel centre on a shared edge is filled by one side.
  return ax0 < bx1 && bx0 < ax1 && ay0 < by1 && by0 < ay1;
}
}  // namespace

void UiBatcher::add(const Key& key, const Quad& q) {
  if (!(q.x0 < q.x1 && q.y0 < q.y1)) return;
  Batch* into = nullptr;
  for (size_t i = used_; i-- > 0;) {
    Batch& b = batches_[i];
    if (b.key == key) {
      into = &b;
      break;
    }
    if (overlap(b.x0, b.y0, b.x1, b.y1, q.x0, q.y0, q.x1, q.y1)) break;
  }
  if (!into) {
    if (used_ == batches_.size()) batches_.emplace_back();
    into = &batches_[used_++];
    into->key = key;
    into->verts.clear();
    into->x0 = q.x0, into->y0 = q.y0, into->x1 = q.x1, into->y1 = q.y1;
  }
  into->x0 = std::min(into->x0, q.x0), into->y0 = std::min(into->y0, q.y0);
  into->x1 = std::max(into->x1, q.x1), into->y1 = std::max(into->y1, q.y1);
  // Split along the same diagonal as the renderer's own copy of a rectangle, so a picture drawn
  // this way is filled as a copy of it would be.
  const SDL_Vertex a{{q.x0, q.y0}, q.color, {q.u0, q.v0}}, b{{q.x1, q.y0}, q.color, {q.u1, q.v0}};
  const SDL_Vertex c{{q.x0, q.y1}, q.color, {q.u0, q.v1}}, d{{q.x1, q.y1}, q.color, {q.u1, q.v1}};
  into->verts.insert(into->verts.end(), {a, b, c, b, c, d});
}

int UiBatcher::submit(SDL_Renderer* renderer) {
  if (used_ == 0) return 0;
  SDL_Rect kept{};
  const bool was_clipped = SDL_RenderIsClipEnabled(renderer) == SDL_TRUE;
  if (was_clipped) SDL_RenderGetClipRect(renderer, &kept);
  bool clip_changed = false;
  int calls = 0;
  for (size_t i = 0; i < used_; ++i) {
    Batch& b = batches_[i];
    if (b.key.clipped) {
      SDL_RenderSetClipRect(renderer, &b.key.clip);
      clip_changed = true;
    } else if (clip_changed) {
      SDL_RenderSetClipRect(renderer, was_clipped ? &kept : nullptr);
      clip_changed = false;
    }
    if (b.key.texture)
      SDL_SetTextureBlendMode(b.key.texture, b.key.blend);
    else
      SDL_SetRenderDrawBlendMode(renderer, b.key.blend);
    SDL_RenderGeometry(renderer, b.key.texture, b.verts.data(), static_cast<int>(b.verts.size()), nullptr, 0);
    ++calls;
  }
  if (clip_changed) SDL_RenderSetClipRect(renderer, was_clipped ? &kept : nullptr);
  used_ = 0;
  return calls;
}

}  // namespace engine
