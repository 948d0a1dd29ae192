/*
 * Makes a run's random numbers from four 64-bit words of state. next_u64() advances that state,
 * and integers, floats, points and rotations are all made from its output, so an extra draw of one
 * kind changes what later draws of another kind give. Methods that redraw until a value fits use
 * up a varying number of outputs.
 */
#include "engine/core/random.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
// k must lie in 1 .. 63: at 0 the right shift would be by 64 bits, which is undefined.
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::reseed(uint64_t seed) {
  seed_ = seed;
  uint64_t x = seed;
  // splitmix is one-to-one and x differs each time, so at most one word becomes 0; from an
  // all-zero state next_u64() would return 0 for ever.
  for (auto& s : s_) s = splitmix(x);
}

uint64_t Random::next_u64() {  // xoshiro256**
  const uint64_t result = rotl(s_[1] * 5, 7) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

int Random::range_int(int a, int b) {
  if (b <= a) return a;
  // Widened first, as b - a can overflow an int. For -2 .. 3 the span is 5, and r % span = 4 gives
  // 2.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
  // Rejection keeps every value equally likely.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t r;
  do r = next_u64();
  while (r >= limit);
  return static_cast<int>(a + static_cast<int64_t>(r % span));
}

float Random::range_float(float a, float b) {
  // 24 random bits scaled so that both ends can come up.
  constexpr uint64_t kTop = (1u << 24) - 1;
  const uint64_t bits = next_u64() >> 40;  // 0 .. kTop
  if (bits == kTop) return b;
  const float u = static_cast<float>(bits) / static_cast<float>(kTop);
  // b - a is rounded, so a + (b - a) * u can land a hair past b (-1 .. 0.1 does).
  const float x = a + (b - a) * u;
  return a <= b ? std::clamp(x, a, b) : std::clamp(x, b, a);
}

vec2 Random::inside_unit_circle() {
  for (;;) {
    const vec2 p(range_float(-1, 1), range_float(-1, 1));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

vec3 Random::inside_unit_sphere() {
  for (;;) {
    const vec3 p(range_float(-1, 1), range_float(-1, 1), range_float(-1, 1));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

vec3 Random::on_unit_sphere() {
  for (;;) {
    const vec3 p = inside_unit_sphere();
    const float l = glm::length(p);
    // Too short a vector would lose its direction to rounding or divide by zero, so it is drawn
    // again.
    if (l > 1e-4f) return p / l;
  }
}

quat Random::rotation() {
  // Shoemake's uniform quaternion.
  const float u1 = value(), u2 = range_float(0, 2 * kPi), u3 = range_float(0, 2 * kPi);
  const float a = std::sqrt(1 - u1), b = std::sqrt(u1);
  return glm::normalize(quat(b * std::cos(u3), a * std::sin(u2), a * std::cos(u2), b * std::sin(u3)));
}

}  // namespace engine
