// The square rectangle's shortcut must give Box2D's own polygon to the bit: a corner first that is
// not Set's, or a centroid one bit off, would move the broad-phase's boxes and so change which
// contacts a seeded run meets when.

#include <gtest/gtest.h>

#include <box2d/b2_polygon_shape.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "engine/physics/rectangle_shape.h"

namespace engine {
namespace {

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// What differs between two shapes, or "" when every number is the same to the bit.
std::string differs(const b2PolygonShape& a, const b2PolygonShape& b) {
  if (a.m_count != b.m_count) return "count";
  for (int32 i = 0; i < a.m_count; ++i) {
    if (!same_bits(a.m_vertices[i].x, b.m_vertices[i].x) || !same_bits(a.m_vertices[i].y, b.m_vertices[i].y))
      return "vertex " + std::to_string(i);
    if (!same_bits(a.m_normals[i].x, b.m_normals[i].x) || !same_bits(a.m_normals[i].y, b.m_normals[i].y))
      return "normal " + std::to_string(i);
  }
  if (!same_bits(a.m_centroid.x, b.m_centroid.x) || !same_bits(a.m_centroid.y, b.m_centroid.y)) return "centroid";
  if (!same_bits(a.m_radius, b.m_radius)) return "radius";
  return "";
}

TEST(SquareRectangle, GivesBox2DsOwnPolygonToTheBit) {
  std::mt19937 gen(28);
  std::uniform_real_distribution<float> place(-400.0f, 400.0f), size(0.01f, 60.0f), unit(0.0f, 1.0f);
  // The corners in the orders a box's corners reach it: as built, mirrored, turned a quarter.
  const int orders[][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 2, 3, 0}, {2, 3, 0, 1}, {0, 3, 2, 1}, {2, 0, 3, 1}};
  int checked = 0;
  for (int n = 0; n < 40000; ++n) {
    // Small and large places, thin and wide sides: the rounding of each side's numbers differs.
    const float scale = unit(gen) < 0.3f ? 0.01f : 1.0f;
    const float cx = place(gen) * scale, cy = place(gen) * scale;
    const float hx = size(gen) * 0.5f, hy = size(gen) * 0.5f;
    const b2Vec2 box[4] = {{cx - hx, cy - hy}, {cx + hx, cy - hy}, {cx + hx, cy + hy}, {cx - hx, cy + hy}};
    for (const auto& order : orders) {
      const b2Vec2 corners[4] = {box[order[0]], box[order[1]], box[order[2]], box[order[3]]};
      b2PolygonShape theirs, ours;
      theirs.Set(corners, 4);
      ASSERT_TRUE(set_square_rectangle(ours, corners));
      const std::string what = differs(theirs, ours);
      ASSERT_EQ(what, "") << "centre " << cx << " " << cy << ", half sides " << hx << " " << hy;
      ++checked;
    }
  }
  EXPECT_EQ(checked, 40000 * 6);
}

TEST(SquareRectangle, LeavesEveryOtherShapeToBox2D) {
  const float nan = std::nanf("");
  struct Case {
    const char* what;
    b2Vec2 corners[4];
  };
  const Case cases[] = {
      {"turned a little", {{0, 0}, {2, 0.001f}, {2, 1.001f}, {0, 1}}},
      {"a side shorter than a weld", {{0, 0}, {2, 0}, {2, 0.001f}, {0, 0.001f}}},
      {"two corners in one place", {{0, 0}, {2, 0}, {2, 1}, {2, 1}}},
      {"a corner inside", {{0, 0}, {2, 0}, {1, 0.5f}, {0, 1}}},
      {"not a number", {{0, 0}, {2, 0}, {2, nan}, {0, 1}}},
  };
  for (const Case& c : cases) {
    b2PolygonShape shape;
    shape.SetAsBox(3, 3);
    EXPECT_FALSE(set_square_rectangle(shape, c.corners)) << c.what;
    EXPECT_EQ(shape.m_vertices[0].x, -3.0f) << c.what << ": the shape is left as it was";
  }
}

}  // namespace
}  // namespace engine
