/*
 * Keeps an object's place in the tree and its local transform, and derives world values by walking
 * up the parents. Setters turn world values into local ones and stamp the object from the engine's
 * transform clock, by which world_matrix knows whether its kept matrix still holds. Changes of
 * tag, activity or parent are passed on to the engine, and new behaviours, colliders and bodies
 * are stored here before they are registered.
 */
#include "engine/core/game_object.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

#include "engine/core/lookups.h"

#include "engine/core/engine.h"

namespace engine {

GameObject::GameObject(Engine& engine, ObjectHandle handle) : engine_(&engine), handle_(handle) {}
GameObject::~GameObject() = default;

void GameObject::set_tag(Tag tag) {
  if (tag == tag_) return;
  const Tag old = tag_;
  tag_ = tag;
  engine_->on_tag_changed(*this, old);
}

void GameObject::set_active(bool active) {
  if (active == active_self_) return;
  active_self_ = active;
  engine_->refresh_subtree(*this);
}

// The clock is raised first, so the stamp passes any reading taken before: a matrix kept at clock
// 5 is stale once this object is stamped 6.
void GameObject::transform_changed() { transform_stamp_ = ++engine_->transform_clock_; }

void GameObject::refresh_active(bool parent_active) {
  const bool active = parent_active && active_self_;
  // Only a turn from inactive to active asks for a pass over the waiting start hooks; without it,
  // behaviours on an object just shown could go on waiting.
  if (active && !active_in_hierarchy_) engine_->starts_due_ = true;
  active_in_hierarchy_ = active;
}

void GameObject::set_parent(GameObject* parent, bool keep_world) {
  if (parent == parent_) return;
  // The walk begins at the new parent itself, so making an object its own parent is refused as
  // well.
  for (GameObject* p = parent; p; p = p->parent_) {
    if (p == this) return;  // would make a cycle
  }
  // World values are read while the old parent is still linked, since each of them is worked out
  // through parent_.
  const vec3 wp = position();
  const quat wr = rotation();
  const vec3 ws = lossy_scale();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  transform_changed();
  if (keep_world) {
    set_position(wp);
    set_rotation(wr);
    const vec3 ps = parent_ ? parent_->lossy_scale() : vec3(1.0f);
    // World scale 6 under a parent scale of 2 gives local 3. On an axis where the parent's scale
    // is 0 the world value is taken as it is, to avoid dividing by zero.
    local_scale_ = vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
    transform_changed();
  }
  engine_->refresh_subtree(*this);
}

// Goes down one level per path part and takes the first child of that name, without going back: if
// two children are called A and only the second has a B, "A/B" gives null. Inactive children are
// found too; an empty path gives null.
GameObject* GameObject::find_child(std::string_view path) const {
  count_name_lookup();
  const GameObject* at = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (const GameObject* c : at->children_) {
      if (c->name_ == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    at = next;
    // Needed before the next line: npos + 1 wraps to 0, so the last part would stay in the path
    // and be looked up again.
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return at == this ? nullptr : const_cast<GameObject*>(at);
}

GameObject& GameObject::root() {
  GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return *o;
}

mat4 GameObject::local_matrix() const {
  mat4 m = glm::translate(mat4(1.0f), local_position_) * glm::mat4_cast(local_rotation_);
  return glm::scale(m, local_scale_);
}

mat4 GameObject::world_matrix() const {
  // Asked many times a frame (by the physics, the parts' positions, whoever looks), mostly of
  // objects that have not moved since: kept until a stamp on this object or a parent passes it.
  if (world_kept_ && !transform_changed_since(world_at_)) return world_;
  world_ = parent_ ? parent_->world_matrix() * local_matrix() : local_matrix();
  world_at_ = engine_->transform_clock_;
  world_kept_ = true;
  return world_;
}

vec3 GameObject::position() const {
  return parent_ ? vec3(parent_->world_matrix() * vec4(local_position_, 1.0f)) : local_position_;
}

void GameObject::set_position(const vec3& p) {
  local_position_ = parent_ ? vec3(glm::inverse(parent_->world_matrix()) * vec4(p, 1.0f)) : p;
  transform_changed();
}

quat GameObject::rotation() const {
  // Multiplies rotations alone instead of taking them from the world matrix, where scale is mixed
  // in.
  quat q = local_rotation_;
  for (const GameObject* p = parent_; p; p = p->parent_) q = p->local_rotation_ * q;
  return q;
}

void GameObject::set_rotation(const quat& q) {
  local_rotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : q;
  transform_changed();
}

// Multiplies scales axis by axis and ignores rotations between levels: a child turned 90 degrees
// about z under a parent scaled (2, 1, 1) reports 2 on x, though its own y axis is the one
// stretched.
vec3 GameObject::lossy_scale() const {
  vec3 s = local_scale_;
  for (const GameObject* p = parent_; p; p = p->parent_) s *= p->local_scale_;
  return s;
}

void GameObject::translate(const vec3& delta, Space space) {
  set_position(position() + (space == Space::self ? rotation() * delta : delta));
}

void GameObject::rotate(const vec3& e, Space space) {
  if (space == Space::self) {
    // The turn on the right acts about the object's own axes; in the other branch it stands on the
    // left of the world rotation and acts about the world's.
    local_rotation_ = glm::normalize(local_rotation_ * euler(e));
    transform_changed();
  } else {
    set_rotation(glm::normalize(euler(e) * rotation()));
  }
}

void GameObject::rotate(const vec3& axis, float degrees, Space space) {
  if (space == Space::self) {
    local_rotation_ = glm::normalize(local_rotation_ * angle_axis(degrees, axis));
    transform_changed();
  } else {
    set_rotation(glm::normalize(angle_axis(degrees, axis) * rotation()));
  }
}

void GameObject::look_at(const vec3& target, const vec3& up) { set_rotation(look_rotation(target - position(), up)); }

vec3 GameObject::transform_point(const vec3& p) const { return vec3(world_matrix() * vec4(p, 1.0f)); }
vec3 GameObject::inverse_transform_point(const vec3& p) const {
  return vec3(glm::inverse(world_matrix()) * vec4(p, 1.0f));
}
// Directions are only rotated, so they keep their length; points also take scale and position.
vec3 GameObject::transform_direction(const vec3& d) const { return rotation() * d; }
vec3 GameObject::inverse_transform_direction(const vec3& d) const { return glm::inverse(rotation()) * d; }

Behaviour& GameObject::add_component(const BehaviourType& type) {
  std::unique_ptr<Behaviour> b = type.create();
  // attach_behaviour is given nothing but the behaviour, so its engine, object and type must be
  // filled in first.
  b->engine_ = engine_;
  b->object_ = this;
  b->type_ = &type;
  Behaviour& ref = *b;
  behaviours_.push_back(std::move(b));
  engine_->attach_behaviour(ref);
  return ref;
}

Collider& GameObject::add_collider(const ColliderDesc& desc) {
  // Held by pointer, so the address given to the physics stays the same when the vector grows.
  colliders_.push_back(std::make_unique<Collider>(*this, desc));
  engine_->physics().register_collider(*colliders_.back());
  return *colliders_.back();
}

RigidBody& GameObject::add_rigid_body(const RigidBodyDesc& desc) {
  // One body per object: a second call returns the first body and ignores the new description.
  if (!rigid_body_) {
    rigid_body_ = std::make_unique<RigidBody>(*this, desc);
    engine_->physics().register_body(*rigid_body_);
  }
  return *rigid_body_;
}

}  // namespace engine
