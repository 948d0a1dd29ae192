/*
 * For each pixel centre, rasterise_sprite asks sprite_distance how far it lies from the outline
 * and turns that one number into both the edge coverage and the border blend. sprite_distance
 * handles the circle, ring and rounded box by formula and leaves polygons to the edge loop in
 * polygon_distance. No state is kept between calls, and a shape name that matches none of the
 * others is measured as a rounded box.
 */
#include "engine/render/sprite_raster.h"

#include <algorithm>
#include <cmath>

#include "engine/render/ui_assets.h"

namespace engine {

namespace {

float segment_distance(vec2 p, vec2 a, vec2 b) {
  const vec2 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  // Two equal points in a row make an edge of length zero; t = 0 then measures to the point itself
  // instead of dividing by zero.
  const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::length(p - (a + ab * t));
}

float polygon_distance(const SpriteDef& s, vec2 p) {
  const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
  float d = 1e9f;
  bool inside = false;
  const size_t n = s.points.size();
  // j trails i and starts at the last point, so the closing edge is measured too. With no points n
  // - 1 would wrap, but the loop would not run.
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const vec2 a{s.points[i].x * w, s.points[i].y * h};
    const vec2 b{s.points[j].x * w, s.points[j].y * h};
    d = std::min(d, segment_distance(p, a, b));
    // Even-odd crossing along +x.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside ? -d : d;
}

}  // namespace

float sprite_distance(const SpriteDef& s, float x, float y) {
  const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
  const vec2 p{x - w * 0.5f, y - h * 0.5f};
  if (s.shape == "polygon") return s.points.size() >= 3 ? polygon_distance(s, {x, y}) : 1e9f;
  const float radius = std::min(w, h) * 0.5f;
  if (s.shape == "circle") return glm::length(p) - radius;
  if (s.shape == "ring") {
    // Measured from the band's centre line: radius 32 and thickness 8 put it at 28, so the band
    // covers 24 to 32.
    const float t = std::min(s.thickness, radius);
    return std::abs(glm::length(p) - (radius - t * 0.5f)) - t * 0.5f;
  }
  const float r = std::clamp(s.corner, 0.0f, radius);
  const vec2 q = glm::abs(p) - vec2(w * 0.5f - r, h * 0.5f - r);
  return glm::length(glm::max(q, vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

std::vector<uint8_t> rasterise_sprite(const SpriteDef& s) {
  const int w = std::max(s.width, 1), h = std::max(s.height, 1);
  std::vector<uint8_t> out(static_cast<size_t>(w) * static_cast<size_t>(h) * 4u, 0);
  const float bw = s.border_width;
  for (int y = 0; y < h; ++y) {
    const float fy = static_cast<float>(y) + 0.5f;
    const Color base = lerp(s.fill, s.fill_to, h > 1 ? static_cast<float>(y) / static_cast<float>(h - 1) : 0.0f);
    for (int x = 0; x < w; ++x) {
      const float d = sprite_distance(s, static_cast<float>(x) + 0.5f, fy);
      const float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
      if (coverage <= 0.0f) continue;
      Color c = base;
      // With a border 2 wide, d = -1.5 is all border, d = -2 an even mix and d = -2.5 all fill.
      if (bw > 0.0f) c = lerp(base, s.border, std::clamp(d + bw + 0.5f, 0.0f, 1.0f));
      uint8_t* px = out.data() + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4u;
      px[0] = c.r8();
      px[1] = c.g8();
      px[2] = c.b8();
      px[3] = Color{0, 0, 0, c.a * coverage}.a8();
    }
  }
  return out;
}

}  // namespace engine
