#pragma once
// A scene object: a transform in a hierarchy, a tag, a name, behaviours, colliders and an optional
// rigid body. Objects are made and removed only through the Engine.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour_type.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/tag.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"

namespace engine {

class Engine;
struct Template;

enum class Space { self, world };

class GameObject {
 public:
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  Engine& engine() const { return *engine_; }
  ObjectHandle handle() const { return handle_; }
  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  Tag tag() const { return tag_; }
  void set_tag(Tag tag);
  void set_tag(std::string_view tag) { set_tag(Tag::of(tag)); }
  bool compare_tag(Tag tag) const { return tag_ == tag; }
  const Template* source_template() const { return template_; }

  // Active flags: an object takes part in the frame only when it and all its parents are active.
  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  void set_active(bool active);
  bool destroy_pending() const { return destroy_pending_; }

  // Hierarchy.
  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  void set_parent(GameObject* parent, bool keep_world = true);
  GameObject* find_child(std::string_view path) const;  // by name, "a/b" for deeper parts
  GameObject& root();

  // Transform. Local values are relative to the parent; the rest are in world space.
  const vec3& local_position() const { return local_position_; }
  const quat& local_rotation() const { return local_rotation_; }
  const vec3& local_scale() const { return local_scale_; }
  void set_local_position(const vec3& p) {
    local_position_ = p;
    transform_changed();
  }
  void set_local_rotation(const quat& q) {
    local_rotation_ = q;
    transform_changed();
  }
  void set_local_scale(const vec3& s) {
    local_scale_ = s;
    transform_changed();
  }
  vec3 local_euler_angles() const { return engine::euler_angles(local_rotation_); }
  void set_local_euler_angles(const vec3& e) { set_local_rotation(euler(e)); }

  vec3 position() const;
  void set_position(const vec3& p);
  quat rotation() const;
  void set_rotation(const quat& q);
  vec3 euler_angles() const { return engine::euler_angles(rotation()); }
  void set_euler_angles(const vec3& e) { set_rotation(euler(e)); }
  vec3 lossy_scale() const;
  mat4 local_matrix() const;
  mat4 world_matrix() const;
  // Whether the world transform may differ from what it was when the engine's transform clock read
  // `stamp` (Engine::transform_clock): a change to this object's own transform or parent, or to any
  // of its parents', since then. What is built from the world transform (a collider's shape) keeps
  // what it built while this says no.
  bool transform_changed_since(uint64_t stamp) const {
    for (const GameObject* o = this; o; o = o->parent_) {
      if (o->transform_stamp_ > stamp) return true;
    }
    return false;
  }

  vec3 right() const { return rotation() * vec3(1, 0, 0); }
  vec3 up() const { return rotation() * vec3(0, 1, 0); }
  vec3 forward() const { return rotation() * vec3(0, 0, 1); }

  void translate(const vec3& delta, Space space = Space::self);
  void rotate(const vec3& euler_degrees, Space space = Space::self);
  void rotate(const vec3& axis, float degrees, Space space = Space::self);
  void look_at(const vec3& target, const vec3& up = vec3(0, 1, 0));
  vec3 transform_point(const vec3& p) const;
  vec3 inverse_transform_point(const vec3& p) const;
  vec3 transform_direction(const vec3& d) const;
  vec3 inverse_transform_direction(const vec3& d) const;

  // Behaviours.
  template <class T>
  T& add_component();
  Behaviour& add_component(const BehaviourType& type);
  const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }
  template <class T>
  T* get_component() const;
  // Searches this object and its children depth-first; inactive ones only when asked.
  template <class T>
  T* get_component_in_children(bool include_inactive = false) const;
  template <class T>
  std::vector<T*> get_components_in_children(bool include_inactive = false) const;
  // The same into `out` (cleared first): a caller asking every frame keeps the vector's room.
  template <class T>
  void get_components_in_children(std::vector<T*>& out, bool include_inactive = false) const {
    out.clear();
    collect_in_children(out, include_inactive);
  }
  template <class T>
  T* get_component_in_parent() const;

  // Physics.
  Collider& add_collider(const ColliderDesc& desc);
  const std::vector<std::unique_ptr<Collider>>& colliders() const { return colliders_; }
  Collider* collider() const { return colliders_.empty() ? nullptr : colliders_.front().get(); }
  RigidBody& add_rigid_body(const RigidBodyDesc& desc = {});
  RigidBody* rigid_body() const { return rigid_body_.get(); }

  // Drawing: the model a renderer draws for this object, and whether it draws it.
  std::string model;
  bool renderer_enabled = true;
  int material = 0;  // index into the model's colour sets
  // 0..1: how far the first colour set is drawn toward the model's second one (a hit's tint that
  // keeps the object's own colours). Only while `material` is 0 and the model has a second set.
  float flash = 0.0f;
  // A rim light: faces seen edge-on (the outline against the sky) are lit by this colour (r, g, b)
  // at strength w, so a dark shape keeps its silhouette on a dark sky. Parts without one of their
  // own take their parent's. Template key "rim" = [r, g, b, strength].
  vec4 rim{0.0f};

 private:
  friend class Engine;
  GameObject(Engine& engine, ObjectHandle handle);
  void refresh_active(bool parent_active);
  void transform_changed();  // stamps the change from the engine's transform clock
  template <class T>
  void collect_in_children(std::vector<T*>& out, bool include_inactive) const;

  Engine* engine_;
  ObjectHandle handle_;
  std::string name_;
  Tag tag_;
  const Template* template_ = nullptr;
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;  // set when the engine adds the object
  bool destroy_pending_ = false;
  bool removed_ = false;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  vec3 local_position_{0.0f};
  quat local_rotation_{1, 0, 0, 0};
  vec3 local_scale_{1.0f};
  uint64_t transform_stamp_ = 0;
  // The world matrix as last worked out, and the transform clock then.
  mutable mat4 world_{1.0f};
  mutable uint64_t world_at_ = 0;
  mutable bool world_kept_ = false;
  std::vector<std::unique_ptr<Behaviour>> behaviours_;
  std::vector<std::unique_ptr<Collider>> colliders_;
  std::unique_ptr<RigidBody> rigid_body_;
};

template <class T>
T* GameObject::get_component() const {
  for (const auto& b : behaviours_) {
    if (b->destroyed()) continue;
    if (auto* t = dynamic_cast<T*>(b.get())) return t;
  }
  return nullptr;
}

template <class T>
void GameObject::collect_in_children(std::vector<T*>& out, bool include_inactive) const {
  if (!include_inactive && !active_in_hierarchy_) return;
  for (const auto& b : behaviours_) {
    if (b->destroyed()) continue;
    if (auto* t = dynamic_cast<T*>(b.get())) out.push_back(t);
  }
  for (const GameObject* c : children_) c->collect_in_children(out, include_inactive);
}

template <class T>
T* GameObject::get_component_in_children(bool include_inactive) const {
  if (!include_inactive && !active_in_hierarchy_) return nullptr;
  if (T* t = get_component<T>()) return t;
  for (const GameObject* c : children_) {
    if (T* t = c->get_component_in_children<T>(include_inactive)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::get_components_in_children(bool include_inactive) const {
  std::vector<T*> out;
  collect_in_children(out, include_inactive);
  return out;
}

template <class T>
T* GameObject::get_component_in_parent() const {
  for (const GameObject* o = this; o; o = o->parent_) {
    if (T* t = o->get_component<T>()) return t;
  }
  return nullptr;
}

template <class T>
T& GameObject::add_component() {
  return static_cast<T&>(add_component(BehaviourType::of<T>()));
}

}  // namespace engine
