#pragma once
// Vector and rotation helpers on GLM.
//
// Euler angles are in degrees and follow one convention everywhere: a rotation (x, y, z) turns about
// z first, then about x, then about y (q = Ry * Rx * Rz). Angles read back lie in [0, 360).
// World space: x to the right, y up, z away from the viewer; the camera looks along +z.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using glm::quat;
using glm::vec2;
using glm::vec3;
using glm::vec4;
using glm::mat4;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

quat euler(const vec3& degrees);
inline quat euler(float x, float y, float z) { return euler(vec3(x, y, z)); }
vec3 euler_angles(const quat& q);  // degrees, each in [0, 360)

quat angle_axis(float degrees, const vec3& axis);
quat slerp(const quat& a, const quat& b, float t);  // shortest path, t clamped to 0..1
quat look_rotation(const vec3& forward, const vec3& up = vec3(0, 1, 0));
float angle_between(const quat& a, const quat& b);  // degrees
quat rotate_towards(const quat& from, const quat& to, float max_degrees);

float wrap_degrees(float degrees);          // into [0, 360)
float delta_angle(float from, float to);    // shortest signed difference, in (-180, 180]
float move_towards(float current, float target, float max_delta);
vec3 move_towards(const vec3& current, const vec3& target, float max_delta);
inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// How far from the origin anything in a scene may be, in world units: the play area is a few dozen
// across, and past this a shape's corners lose the precision contacts need.
inline constexpr float kWorldReach = 1.0e7f;
// A finite value within the world's reach, as the physics and the renderer need of every point.
inline bool in_reach(float v) { return v >= -kWorldReach && v <= kWorldReach; }  // false for NaN
// Every entry finite and the translation within reach: a transform the physics and the renderer
// can use. Content cannot hold NaN or infinity, but arithmetic on it can still overflow.
bool usable_transform(const mat4& m);

}  // namespace engine
