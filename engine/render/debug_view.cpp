/*
 * Builds one triangle list for the whole picture and hands it to SDL in a single call. Triangles
 * land in list order, so the sky goes in first, then the stars, then each active object's enabled
 * colliders in the engine's object order, later ones covering earlier ones. Every collider shape
 * is reduced to a ring of screen points, which one shared piece of code fills as a fan.
 */
#include "engine/render/debug_view.h"

#include <SDL.h>

#include <cmath>
#include <vector>

#include "engine/core/engine.h"

namespace engine {
namespace {

SDL_Color tag_colour(Tag tag) {
  // Spread tag ids around the colour wheel so neighbouring tags differ clearly.
  const float hue = std::fmod(static_cast<float>(tag.id()) * 137.508f, 360.0f);
  // An empty tag gets no saturation and so comes out light grey (242, 242, 242).
  const float s = tag.empty() ? 0.0f : 0.65f, v = 0.95f;
  // HSV to RGB: `m` is the floor all channels share, `c` the strongest channel's height above it,
  // `x` the middle one's. With s = 0.65 the channels run from 85 to 242.
  const float c = v * s, x = c * (1 - std::fabs(std::fmod(hue / 60.0f, 2.0f) - 1)), m = v - c;
  float r = 0, g = 0, b = 0;
  if (hue < 60) r = c, g = x;
  else if (hue < 120) r = x, g = c;
  else if (hue < 180) g = c, b = x;
  else if (hue < 240) g = x, b = c;
  else if (hue < 300) r = x, b = c;
  else r = c, b = x;
  auto to8 = [](float f) { return static_cast<Uint8>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
  return {to8(r + m), to8(g + m), to8(b + m), 255};
}

struct Mesh {
  std::vector<SDL_Vertex> verts;
  void tri(SDL_FPoint a, SDL_FPoint b, SDL_FPoint c, SDL_Color col) {
    verts.push_back({a, col, {0, 0}});
    verts.push_back({b, col, {0, 0}});
    verts.push_back({c, col, {0, 0}});
  }
};

}  // namespace

void DebugView::draw(const Engine& engine, SDL_Renderer* r, int width, int height) const {
  // Pixels per world unit, from the height alone: 720 pixels over 20 units give 36, and a wider
  // target shows more at the sides.
  const float scale = static_cast<float>(height) / view_height;
  const float half_w = static_cast<float>(width) * 0.5f, half_h = static_cast<float>(height) * 0.5f;
  auto to_screen = [&](vec2 p) {
    // World y points up and screen y down, hence the minus. With the default centre (0, 1) on 1280
    // x 720, world (1, 2) lands at (676, 324).
    return SDL_FPoint{half_w + (p.x - centre_x) * scale, half_h - (p.y - centre_y) * scale};
  };

  Mesh mesh;
  // Sky: a vertical gradient.
  const SDL_Color top{10, 14, 40, 255}, bottom{40, 22, 60, 255};
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  mesh.verts.push_back({{0, 0}, top, {0, 0}});
  mesh.verts.push_back({{w, 0}, top, {0, 0}});
  mesh.verts.push_back({{0, h}, bottom, {0, 0}});
  mesh.verts.push_back({{w, 0}, top, {0, 0}});
  mesh.verts.push_back({{w, h}, bottom, {0, 0}});
  mesh.verts.push_back({{0, h}, bottom, {0, 0}});

  // Stars: fixed pseudo-random places scrolling left at three depths.
  const float t = static_cast<float>(engine.time().time());
  for (int i = 0; i < 120; ++i) {
    // The multiplication wraps in 32 bits and depends on `i` alone, so a star keeps its base place
    // from frame to frame without being stored.
    const uint32_t hsh = static_cast<uint32_t>(i) * 2654435761u;
    // Depth 1, 2 or 3 divides speed, size and brightness alike: the nearest stars drift 20 pixels
    // a second, the middle ones 10.
    const float depth = 1.0f + static_cast<float>(i % 3);
    const float sx = std::fmod(static_cast<float>(hsh % 10007) / 10007.0f * w - t * 20.0f / depth + w * 4, w);
    const float sy = static_cast<float>((hsh >> 12) % 10009) / 10009.0f * h;
    const float size = 2.5f / depth;
    const Uint8 lum = static_cast<Uint8>(255 / depth);
    const SDL_Color c{lum, lum, static_cast<Uint8>(std::min(255, lum + 30)), 255};
    mesh.tri({sx - size, sy}, {sx + size, sy}, {sx, sy - size}, c);
    mesh.tri({sx - size, sy}, {sx + size, sy}, {sx, sy + size}, c);
  }

  for (const GameObject* o : engine.objects()) {
    if (!o->active_in_hierarchy() || !o->renderer_enabled) continue;
    const mat4 m = o->world_matrix();
    const SDL_Color fill = tag_colour(o->tag());
    auto world = [&](vec2 local) {
      // Going through the object's matrix lets colliders follow its rotation and scale; the
      // resulting z is dropped.
      const vec4 p = m * vec4(local, 0.0f, 1.0f);
      return to_screen(vec2(p.x, p.y));
    };
    for (const auto& c : o->colliders()) {
      if (!c->enabled()) continue;
      const ColliderDesc& d = c->desc();
      std::vector<SDL_FPoint> ring;
      if (d.shape == ShapeKind::circle) {
        for (int k = 0; k < 20; ++k) {
          const float a = static_cast<float>(k) / 20.0f * 2.0f * kPi;
          ring.push_back(world(d.offset + vec2(std::cos(a), std::sin(a)) * d.radius));
        }
      } else if (d.shape == ShapeKind::box) {
        const float hx = d.size.x * 0.5f, hy = d.size.y * 0.5f;
        const float cs = std::cos(d.angle * kDeg2Rad), sn = std::sin(d.angle * kDeg2Rad);
        // `size` is the full extent, so corners lie half of it from the middle. They are listed
        // around the edge, since the fan joins neighbours.
        for (vec2 p : {vec2(-hx, -hy), vec2(hx, -hy), vec2(hx, hy), vec2(-hx, hy)}) {
          ring.push_back(world(d.offset + vec2(cs * p.x - sn * p.y, sn * p.x + cs * p.y)));
        }
      } else {
        for (vec2 p : d.points) ring.push_back(world(d.offset + p));
      }
      if (ring.size() < 3) continue;
      SDL_FPoint centre{0, 0};
      // The mean of the points lies inside any convex ring, so the fan from it covers the shape
      // exactly.
      for (auto p : ring) centre.x += p.x / static_cast<float>(ring.size()), centre.y += p.y / static_cast<float>(ring.size());
      const SDL_Color inner{static_cast<Uint8>(fill.r / 2), static_cast<Uint8>(fill.g / 2), static_cast<Uint8>(fill.b / 2),
                            d.trigger ? Uint8(200) : Uint8(255)};
      for (size_t k = 0; k < ring.size(); ++k) {
        // The modulo joins the last point to the first: a box gives four triangles.
        const SDL_FPoint a = ring[k], b = ring[(k + 1) % ring.size()];
        mesh.verts.push_back({centre, inner, {0, 0}});
        mesh.verts.push_back({a, fill, {0, 0}});
        mesh.verts.push_back({b, fill, {0, 0}});
      }
    }
  }
  // With no texture, SDL_RenderGeometry blends by the renderer's draw mode; the triggers' alpha of
  // 200 at the centre needs this to show.
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(r, nullptr, mesh.verts.data(), static_cast<int>(mesh.verts.size()), nullptr, 0);
}

}  // namespace engine
