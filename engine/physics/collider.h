#pragma once
// Colliders live on scene objects and are tested in the x-y plane. Contacts are reported between
// colliders of different objects that are both in the world (object active, collider enabled).

#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class GameObject;

enum class ShapeKind { circle, box, polygon };

struct ColliderDesc {
  ShapeKind shape = ShapeKind::circle;
  float radius = 0.5f;           // circle
  vec2 size{1.0f, 1.0f};         // box: full width and height
  vec2 offset{0.0f, 0.0f};       // centre in the object's own frame
  float angle = 0.0f;            // box: degrees about z in the object's frame
  std::vector<vec2> points;      // polygon: convex, counter-clockwise, 3..8 points
  bool trigger = false;
};

class Collider {
 public:
  Collider(GameObject& object, ColliderDesc desc);
  Collider(const Collider&) = delete;
  Collider& operator=(const Collider&) = delete;

  GameObject& object() const { return *object_; }
  const ColliderDesc& desc() const { return desc_; }
  bool is_trigger() const { return desc_.trigger; }
  void set_trigger(bool trigger) { desc_.trigger = trigger; }
  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled) { enabled_ = enabled; }
  void set_radius(float radius);
  void set_size(vec2 size);
  uint32_t uid() const { return uid_; }  // never reused while the program runs

 private:
  friend class PhysicsWorld;
  GameObject* object_;
  ColliderDesc desc_;
  bool enabled_ = true;
  bool shape_dirty_ = true;
  uint32_t uid_;
  int32_t slot_ = -1;            // slot in the physics world while it takes part in contacts
  vec3 cached_scale_{0.0f};
  std::vector<uint32_t> ignored_;  // uids this collider never touches
};

}  // namespace engine
