#include "engine/physics/rectangle_shape.h"

#include <box2d/b2_settings.h>

namespace engine {

namespace {
// Box2D welds corners closer than this into one; a rectangle built here must have none.
constexpr float kShortestSide = 0.01f;
static_assert(kShortestSide > 0.5f * b2_linearSlop);

// The centroid as Box2D's polygon set-up works it out: triangles fanned from the first corner,
// taken relative to it, in its order of operations.
b2Vec2 centroid(const b2Vec2* vs, int32 count) {
  b2Vec2 c(0.0f, 0.0f);
  float area = 0.0f;
  const b2Vec2 s = vs[0];
  const float inv3 = 1.0f / 3.0f;
  for (int32 i = 0; i < count; ++i) {
    const b2Vec2 p1 = vs[0] - s;
    const b2Vec2 p2 = vs[i] - s;
    const b2Vec2 p3 = i + 1 < count ? vs[i + 1] - s : vs[0] - s;
    const b2Vec2 e1 = p2 - p1;
    const b2Vec2 e2 = p3 - p1;
    const float d = b2Cross(e1, e2);
    const float triangle_area = 0.5f * d;
    area += triangle_area;
    c += triangle_area * inv3 * (p1 + p2 + p3);
  }
  c = (1.0f / area) * c + s;
  return c;
}
}  // namespace

bool set_square_rectangle(b2PolygonShape& shape, const b2Vec2* corners) {
  float lo_x = corners[0].x, hi_x = lo_x, lo_y = corners[0].y, hi_y = lo_y;
  for (const b2Vec2* c = corners; c != corners + 4; ++c) {
    const b2Vec2& p = *c;
    lo_x = p.x < lo_x ? p.x : lo_x;
    hi_x = p.x > hi_x ? p.x : hi_x;
    lo_y = p.y < lo_y ? p.y : lo_y;
    hi_y = p.y > hi_y ? p.y : hi_y;
  }
  if (!(hi_x - lo_x >= kShortestSide && hi_y - lo_y >= kShortestSide)) return false;
  // Each corner on both sides of its axes (never a number that is not one), each place taken once.
  // Box2D's order: from the rightmost corner lowest down, counter-clockwise.
  const b2Vec2* at[4] = {nullptr, nullptr, nullptr, nullptr};
  for (const b2Vec2* c = corners; c != corners + 4; ++c) {
    const b2Vec2& p = *c;
    if (p.x != lo_x && p.x != hi_x) return false;
    if (p.y != lo_y && p.y != hi_y) return false;
    const int place = p.x == hi_x ? (p.y == lo_y ? 0 : 1) : (p.y == hi_y ? 2 : 3);
    if (at[place]) return false;  // two corners in one place
    at[place] = &p;
  }
  shape.m_count = 4;
  for (int32 i = 0; i < 4; ++i) shape.m_vertices[i] = *at[i];
  for (int32 i = 0; i < 4; ++i) {
    const b2Vec2 edge = shape.m_vertices[i + 1 < 4 ? i + 1 : 0] - shape.m_vertices[i];
    shape.m_normals[i] = b2Cross(edge, 1.0f);
    shape.m_normals[i].Normalize();
  }
  shape.m_centroid = centroid(shape.m_vertices, 4);
  return true;
}

}  // namespace engine
