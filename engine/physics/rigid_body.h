#pragma once
// A rigid body moves its object: velocity and forces in world units, angular velocity in degrees per
// second about world axes (so a piece can tumble in 3D although contacts are found in the x-y plane).

#include "engine/core/math.h"

namespace engine {

class GameObject;

enum class ForceMode { force, acceleration, impulse, velocity_change };

struct RigidBodyDesc {
  float mass = 1.0f;
  float drag = 0.0f;
  float angular_drag = 0.05f;
  bool use_gravity = false;
  bool is_kinematic = false;  // moved only by its behaviours; velocity and forces are ignored
  vec3 velocity{0.0f};
  vec3 angular_velocity{0.0f};
};

class RigidBody {
 public:
  RigidBody(GameObject& object, const RigidBodyDesc& desc);

  GameObject& object() const { return *object_; }
  vec3 velocity{0.0f};
  vec3 angular_velocity{0.0f};  // degrees per second
  float mass = 1.0f;
  float drag = 0.0f;
  float angular_drag = 0.05f;
  bool use_gravity = false;
  bool is_kinematic = false;

  void add_force(const vec3& force, ForceMode mode = ForceMode::force);
  void add_torque(const vec3& torque, ForceMode mode = ForceMode::force);
  // Pushes away from `center` with a strength that falls linearly to zero at `radius`.
  // `upwards` lifts the apparent centre below the body, as a blast from the ground would.
  void add_explosion_force(float force, const vec3& center, float radius, float upwards = 0.0f,
                           ForceMode mode = ForceMode::force);
  void integrate(float step, const vec3& gravity);

 private:
  GameObject* object_;
  vec3 force_{0.0f};
  vec3 torque_{0.0f};
};

}  // namespace engine
