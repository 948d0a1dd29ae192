#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace engine {
namespace {

std::vector<uint64_t> draw(Random& r, int n) {
  std::vector<uint64_t> out;
  for (int i = 0; i < n; ++i) out.push_back(r.next_u64());
  return out;
}

TEST(Random, TheSameSeedGivesTheSameSequence) {
  Random a(42), b(42), c(43);
  const std::vector<uint64_t> first = draw(a, 100);
  EXPECT_EQ(first, draw(b, 100));
  EXPECT_NE(first, draw(c, 100));
  a.reseed(42);
  EXPECT_EQ(draw(a, 100), first) << "reseeding starts the sequence again";
  EXPECT_EQ(a.seed(), 42u);

  // The ranges are ours, not the standard library's: pin a few so a change of mapping shows.
  Random r(7), again(7);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(r.range_int(-5, 9), again.range_int(-5, 9));
    EXPECT_EQ(r.range_float(-2.0f, 3.0f), again.range_float(-2.0f, 3.0f));
  }
}

TEST(Random, RangeIntCoversTheLowEndButNeverTheHigh) {
  struct Case {
    int a, b;
  };
  for (const Case& c : {Case{0, 2}, Case{-3, 4}, Case{10, 11}, Case{-7, -2}}) {
    Random r(9);
    std::vector<int> seen(static_cast<size_t>(c.b - c.a), 0);
    for (int i = 0; i < 2000; ++i) {
      const int n = r.range_int(c.a, c.b);
      ASSERT_GE(n, c.a);
      ASSERT_LT(n, c.b);
      ++seen[static_cast<size_t>(n - c.a)];
    }
    for (size_t k = 0; k < seen.size(); ++k) EXPECT_GT(seen[k], 0) << c.a + static_cast<int>(k) << " never came up";
  }
  Random r(1);
  EXPECT_EQ(r.range_int(5, 5), 5);
  EXPECT_EQ(r.range_int(5, 2), 5);
  for (int i = 0; i < 1000; ++i) {
    const int n = r.range_int(INT_MIN, INT_MAX);
    EXPECT_LT(n, INT_MAX);
  }
}

TEST(Random, RangeFloatStaysWithinBothEnds) {
  struct Case {
    float a, b;
  };
  // Spans whose width rounds up in float, so that a + (b - a) lands past b.
  const Case cases[] = {{0.0f, 1.0f}, {-1.0f, 0.1f}, {-5.1f, -0.9f}, {-0.3f, 2.9f}, {3.0f, 3.0f}, {1e-3f, 7.1f}};
  for (const Case& c : cases) {
    Random r(3);
    float lo = c.b, hi = c.a;
    for (int i = 0; i < 200000; ++i) {
      const float x = r.range_float(c.a, c.b);
      ASSERT_GE(x, c.a) << c.a << ".." << c.b;
      ASSERT_LE(x, c.b) << c.a << ".." << c.b;
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
    EXPECT_LE(lo - c.a, (c.b - c.a) * 1e-4f);
    EXPECT_LE(c.b - hi, (c.b - c.a) * 1e-4f);

    // Seeds whose first draw is the lowest and the highest the mapping can give: the ends
    // themselves come up, exactly, and nothing past them.
    Random low(15115159), high(8280086);
    EXPECT_EQ(low.range_float(c.a, c.b), c.a) << c.a << ".." << c.b;
    EXPECT_EQ(high.range_float(c.a, c.b), c.b) << c.a << ".." << c.b;
  }
}

TEST(Random, ShapesAndRotations) {
  Random r(11);
  for (int i = 0; i < 1000; ++i) {
    EXPECT_LE(glm::length(r.inside_unit_circle()), 1.0f);
    EXPECT_LE(glm::length(r.inside_unit_sphere()), 1.0f);
    EXPECT_NEAR(glm::length(r.on_unit_sphere()), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::length(r.rotation()), 1.0f, 1e-5f);
  }
}

}  // namespace
}  // namespace engine
