#include "engine/core/math.h"

#include <cmath>
#include <glm/gtx/euler_angles.hpp>

namespace engine {

quat euler(const vec3& d) {
  const quat qy = glm::angleAxis(d.y * kDeg2Rad, vec3(0, 1, 0));
  const quat qx = glm::angleAxis(d.x * kDeg2Rad, vec3(1, 0, 0));
  const quat qz = glm::angleAxis(d.z * kDeg2Rad, vec3(0, 0, 1));
  return qy * qx * qz;
}

float wrap_degrees(float degrees) {
  float r = std::fmod(degrees, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;
  // Values a hair below zero wrap to 360 after the addition; fold them to 0.
  if (r > 359.9999f) r = 0.0f;
  return r;
}

vec3 euler_angles(const quat& q) {
  float y = 0, x = 0, z = 0;
  glm::extractEulerAngleYXZ(glm::mat4_cast(glm::normalize(q)), y, x, z);
  return {wrap_degrees(x * kRad2Deg), wrap_degrees(y * kRad2Deg), wrap_degrees(z * kRad2Deg)};
}

quat angle_axis(float degrees, const vec3& axis) {
  return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis));
}

quat slerp(const quat& a, const quat& b, float t) {
  return glm::normalize(glm::slerp(a, b, clamp01(t)));
}

quat look_rotation(const vec3& forward, const vec3& up) {
  const float len = glm::length(forward);
  if (len < 1e-6f) return quat(1, 0, 0, 0);
  const vec3 f = forward / len;
  vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) {
    // Forward is parallel to up: pick any perpendicular right axis.
    r = glm::cross(std::abs(f.y) < 0.9f ? vec3(0, 1, 0) : vec3(1, 0, 0), f);
  }
  r = glm::normalize(r);
  const vec3 u = glm::cross(f, r);
  return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

float angle_between(const quat& a, const quat& b) {
  const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  return 2.0f * std::acos(d) * kRad2Deg;
}

quat rotate_towards(const quat& from, const quat& to, float max_degrees) {
  const float angle = angle_between(from, to);
  if (angle <= 1e-4f) return to;
  return slerp(from, to, std::min(1.0f, max_degrees / angle));
}

float delta_angle(float from, float to) {
  float d = wrap_degrees(to - from);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float move_towards(float current, float target, float max_delta) {
  if (std::abs(target - current) <= max_delta) return target;
  return current + (target > current ? max_delta : -max_delta);
}

vec3 move_towards(const vec3& current, const vec3& target, float max_delta) {
  const vec3 d = target - current;
  const float dist = glm::length(d);
  if (dist <= max_delta || dist < 1e-9f) return target;
  return current + d / dist * max_delta;
}

bool usable_transform(const mat4& m) {
  // Zero times a finite number is zero, and anything else times zero is not a number: one sum
  // says whether all sixteen are finite, without a branch per number (the physics asks this of
  // every shape it builds).
  float zero = 0.0f;
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) zero += m[c][r] * 0.0f;
  }
  if (zero != 0.0f) return false;
  return in_reach(m[3][0]) && in_reach(m[3][1]) && in_reach(m[3][2]);
}

}  // namespace engine
