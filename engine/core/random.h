#pragma once
// Seeded generator with our own mapping from bits to ranges, so the same seed gives the same numbers
// with any standard library. The engine keeps two: one for the game, one for looks only (particles,
// shake, stars), so drawing or not drawing never changes a run.

#include <cstdint>

#include "engine/core/math.h"

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { reseed(seed); }
  void reseed(uint64_t seed);
  uint64_t seed() const { return seed_; }

  uint64_t next_u64();
  int range_int(int a, int b);          // a <= n < b; returns a when b <= a
  float range_float(float a, float b);  // a <= x <= b
  float value() { return range_float(0.0f, 1.0f); }
  vec2 inside_unit_circle();
  vec3 inside_unit_sphere();
  vec3 on_unit_sphere();
  quat rotation();  // uniformly distributed

  // Where the stream stands: two generators with equal states give the same numbers from here on.
  const uint64_t* state() const { return s_; }
  static constexpr int kStateWords = 4;

 private:
  uint64_t s_[4]{};
  uint64_t seed_ = 1;
};

}  // namespace engine
