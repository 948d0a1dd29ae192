#include "engine/physics/physics_world.h"

#include <box2d/b2_collision.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/core/content_error.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/rectangle_shape.h"

namespace engine {
namespace {
uint32_t next_collider_uid = 1;

uint64_t uid_key(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}

uint64_t hash64(uint64_t k) {
  k ^= k >> 33;
  k *= 0xff51afd7ed558ccdull;
  k ^= k >> 33;
  return k;
}

constexpr uint64_t kEmptyKey = UINT64_MAX;

void* slot_to_user(int32_t slot) { return reinterpret_cast<void*>(static_cast<intptr_t>(slot)); }
int32_t user_to_slot(void* p) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(p)); }
}  // namespace

// ---------------------------------------------------------------------------------------------
Collider::Collider(GameObject& object, ColliderDesc desc)
    : object_(&object), desc_(std::move(desc)), uid_(next_collider_uid++) {}

void Collider::set_radius(float radius) {
  desc_.radius = radius;
  shape_dirty_ = true;
}

void Collider::set_size(vec2 size) {
  desc_.size = size;
  shape_dirty_ = true;
}

RigidBody::RigidBody(GameObject& object, const RigidBodyDesc& d)
    : velocity(d.velocity),
      angular_velocity(d.angular_velocity),
      mass(d.mass > 0 ? d.mass : 1.0f),
      drag(d.drag),
      angular_drag(d.angular_drag),
      use_gravity(d.use_gravity),
      is_kinematic(d.is_kinematic),
      object_(&object) {}

void RigidBody::add_force(const vec3& f, ForceMode mode) {
  if (is_kinematic) return;
  switch (mode) {
    case ForceMode::force: force_ += f; break;
    case ForceMode::acceleration: force_ += f * mass; break;
    case ForceMode::impulse: velocity += f / mass; break;
    case ForceMode::velocity_change: velocity += f; break;
  }
}

void RigidBody::add_torque(const vec3& t, ForceMode mode) {
  if (is_kinematic) return;
  // A unit inertia per unit mass keeps torque figures on templates easy to reason about.
  switch (mode) {
    case ForceMode::force: torque_ += t; break;
    case ForceMode::acceleration: torque_ += t * mass; break;
    case ForceMode::impulse: angular_velocity += t / mass; break;
    case ForceMode::velocity_change: angular_velocity += t; break;
  }
}

void RigidBody::add_explosion_force(float force, const vec3& center, float radius, float upwards,
                                    ForceMode mode) {
  const vec3 pos = object_->position();
  const vec3 origin = center - vec3(0, upwards, 0);
  vec3 dir = pos - origin;
  const float dist = glm::length(pos - center);
  if (radius > 0 && dist > radius) return;
  const float falloff = radius > 0 ? 1.0f - dist / radius : 1.0f;
  const float len = glm::length(dir);
  dir = len > 1e-6f ? dir / len : vec3(0, 1, 0);
  add_force(dir * force * falloff, mode);
}

void RigidBody::integrate(float h, const vec3& gravity) {
  if (is_kinematic) return;
  vec3 accel = force_ / mass;
  if (use_gravity) accel += gravity;
  velocity += accel * h;
  if (drag > 0) velocity *= std::max(0.0f, 1.0f - drag * h);
  angular_velocity += torque_ / mass * h;
  if (angular_drag > 0) angular_velocity *= std::max(0.0f, 1.0f - angular_drag * h);
  force_ = vec3(0.0f);
  torque_ = vec3(0.0f);
  if (velocity != vec3(0.0f)) object_->set_position(object_->position() + velocity * h);
  const float w = glm::length(angular_velocity);
  if (w > 1e-6f) {
    object_->set_rotation(glm::normalize(angle_axis(w * h, angular_velocity / w) * object_->rotation()));
  }
}

// ---------------------------------------------------------------------------------------------
PhysicsWorld::PhysicsWorld() {
  map_keys_.assign(1024, kEmptyKey);
  map_values_.assign(1024, 0);
}

PhysicsWorld::~PhysicsWorld() = default;

uint64_t PhysicsWorld::key(int32_t a, int32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

void PhysicsWorld::register_collider(Collider& c) { colliders_.push_back(&c); }

void PhysicsWorld::unregister_collider(Collider& c) {
  if (c.slot_ >= 0) detach(c);
  for (uint32_t other : c.ignored_) {
    const uint64_t k = uid_key(c.uid_, other);
    auto it = std::lower_bound(ignored_.begin(), ignored_.end(), k);
    if (it != ignored_.end() && *it == k) ignored_.erase(it);
  }
  // Removal keeps the order of the rest so contact events stay in creation order.
  auto it = std::find(colliders_.begin(), colliders_.end(), &c);
  if (it != colliders_.end()) colliders_.erase(it);
}

void PhysicsWorld::register_body(RigidBody& b) { bodies_.push_back(&b); }

void PhysicsWorld::unregister_body(RigidBody& b) {
  auto it = std::find(bodies_.begin(), bodies_.end(), &b);
  if (it != bodies_.end()) bodies_.erase(it);
}

void PhysicsWorld::set_ignore(Collider& a, Collider& b, bool ignore) {
  const uint64_t k = uid_key(a.uid_, b.uid_);
  auto it = std::lower_bound(ignored_.begin(), ignored_.end(), k);
  const bool present = it != ignored_.end() && *it == k;
  if (ignore && !present) {
    ignored_.insert(it, k);
    a.ignored_.push_back(b.uid_);
    b.ignored_.push_back(a.uid_);
  } else if (!ignore && present) {
    ignored_.erase(it);
    std::erase(a.ignored_, b.uid_);
    std::erase(b.ignored_, a.uid_);
    // The pair may already overlap: let both look for neighbours again.
    if (a.slot_ >= 0) mark_moved(a.slot_);
    if (b.slot_ >= 0) mark_moved(b.slot_);
  }
}

bool PhysicsWorld::is_ignored(const Collider& a, const Collider& b) const {
  return std::binary_search(ignored_.begin(), ignored_.end(), uid_key(a.uid_, b.uid_));
}

void PhysicsWorld::attach(Collider& c) {
  int32_t slot;
  if (!free_slots_.empty()) {
    slot = free_slots_.back();
    free_slots_.pop_back();
  } else {
    slot = static_cast<int32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[static_cast<size_t>(slot)];
  if (!update_shape(s, c)) {
    free_slots_.push_back(slot);
    refuse(c);
    return;
  }
  s.info = {&c, c.object().handle(), c.object().tag()};
  s.state = SlotState::live;
  s.trigger = c.desc_.trigger;
  c.slot_ = slot;
  s.proxy = tree_.CreateProxy(s.aabb, slot_to_user(slot));
  mark_moved(slot);
}

void PhysicsWorld::detach(Collider& c) {
  Slot& s = slots_[static_cast<size_t>(c.slot_)];
  tree_.DestroyProxy(s.proxy);
  s.proxy = -1;
  s.state = SlotState::dying;
  dying_.push_back(c.slot_);
  s.info.collider = nullptr;
  c.slot_ = -1;
}

bool PhysicsWorld::shape_current(const Slot& s, const Collider& c) {
  return !c.shape_dirty_ && !c.object().transform_changed_since(s.built_at);
}

bool PhysicsWorld::update_shape(Slot& s, Collider& c) {
  if (!build_shape(s, c)) return false;
  s.shape().ComputeAABB(&s.aabb, s.xf, 0);
  s.built_at = c.object().engine().transform_clock();
  s.settled = false;
  c.shape_dirty_ = false;
  return true;
}

bool PhysicsWorld::build_shape(Slot& s, const Collider& c) {
  const GameObject& o = c.object();
  const mat4 m = o.world_matrix();
  if (!usable_transform(m)) return false;
  const ColliderDesc& d = c.desc_;
  if (d.shape == ShapeKind::circle) {
    const vec4 centre = m * vec4(d.offset, 0.0f, 1.0f);
    const vec3 scale = o.lossy_scale();
    const float radius = d.radius * std::max(std::abs(scale.x), std::abs(scale.y));
    if (!in_reach(centre.x) || !in_reach(centre.y) || !in_reach(radius)) return false;
    s.is_circle = true;
    s.circle.m_p.SetZero();
    s.circle.m_radius = radius;
    s.xf.Set(b2Vec2(centre.x, centre.y), 0.0f);
    return true;
  }
  b2Vec2 verts[b2_maxPolygonVertices];
  int32 n = 0;
  bool reach = true;
  auto push = [&](vec2 local) {
    const vec4 w = m * vec4(local, 0.0f, 1.0f);
    reach = reach && in_reach(w.x) && in_reach(w.y);
    verts[n++] = b2Vec2(w.x, w.y);
  };
  if (d.shape == ShapeKind::box) {
    const float hx = d.size.x * 0.5f, hy = d.size.y * 0.5f;
    const float cs = std::cos(d.angle * kDeg2Rad), sn = std::sin(d.angle * kDeg2Rad);
    const vec2 corners[4] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
    for (const vec2& p : corners) push(d.offset + vec2(cs * p.x - sn * p.y, sn * p.x + cs * p.y));
  } else {
    for (size_t i = 0; i < d.points.size() && n < b2_maxPolygonVertices; ++i) push(d.points[i] + d.offset);
  }
  // Box2D's polygon set-up stops the program on a point it cannot use.
  if (!reach) return false;
  s.is_circle = false;
  s.xf.SetIdentity();
  // A shape seen edge-on (an object turned 90 degrees about x or y) has no area; give it a sliver.
  float min_x = verts[0].x, max_x = verts[0].x, min_y = verts[0].y, max_y = verts[0].y;
  for (int32 i = 1; i < n; ++i) {
    min_x = std::min(min_x, verts[i].x);
    max_x = std::max(max_x, verts[i].x);
    min_y = std::min(min_y, verts[i].y);
    max_y = std::max(max_y, verts[i].y);
  }
  if (n < 3 || max_x - min_x < 0.02f || max_y - min_y < 0.02f) {
    s.polygon.SetAsBox(std::max(0.01f, (max_x - min_x) * 0.5f), std::max(0.01f, (max_y - min_y) * 0.5f),
                       b2Vec2((min_x + max_x) * 0.5f, (min_y + max_y) * 0.5f), 0.0f);
  } else if (n != 4 || !set_square_rectangle(s.polygon, verts)) {
    s.polygon.Set(verts, n);
  }
  return true;
}

void PhysicsWorld::refuse(const Collider& c) {
  const GameObject& o = c.object();
  if (!refused_names_.insert(o.name()).second) return;
  const vec3 p = o.position();
  char where[96];
  std::snprintf(where, sizeof where, "%g %g %g", static_cast<double>(p.x), static_cast<double>(p.y),
                static_cast<double>(p.z));
  o.engine().log().warning("physics: " + in_quotes(o.name()) + " has a transform that is not finite or is out of " +
                           "the world (position " + where + "); its colliders take no part in contacts");
}

namespace {
bool in_world(const Collider& c) { return c.enabled() && c.object().active_in_hierarchy(); }
}  // namespace

void PhysicsWorld::sync(bool for_query) {
  for (Collider* c : colliders_) {
    if (!in_world(*c)) {
      // Only a step takes a collider out: a query in between must not end its pairs early, or an
      // object hidden and shown again before the step would end and begin its contacts anew.
      if (c->slot_ >= 0 && !for_query) detach(*c);
      continue;
    }
    if (c->slot_ < 0) {
      attach(*c);
      continue;
    }
    Slot& s = slots_[static_cast<size_t>(c->slot_)];
    s.trigger = c->desc_.trigger;
    s.info.tag = c->object().tag();
    if (shape_current(s, *c)) {
      if (!s.settled && tree_.MoveProxy(s.proxy, s.aabb, b2Vec2_zero)) mark_moved(c->slot_);
      s.settled = true;
      continue;
    }
    const b2Vec2 before = s.is_circle ? s.xf.p : s.polygon.m_centroid;
    if (!update_shape(s, *c)) {
      if (!for_query) detach(*c);
      refuse(*c);
      continue;
    }
    const b2Vec2 after = s.is_circle ? s.xf.p : s.polygon.m_centroid;
    if (tree_.MoveProxy(s.proxy, s.aabb, for_query ? b2Vec2_zero : after - before)) mark_moved(c->slot_);
  }
}

void PhysicsWorld::integrate(float step) {
  for (size_t i = 0; i < bodies_.size(); ++i) {
    RigidBody* b = bodies_[i];
    if (b->object().active_in_hierarchy()) b->integrate(step, gravity);
  }
}

bool PhysicsWorld::QueryCallback(int32_t proxy) {
  const int32_t other = user_to_slot(tree_.GetUserData(proxy));
  if (other != query_slot_) query_out_->push_back(other);
  return true;
}

bool PhysicsWorld::test(const Slot& a, const Slot& b) const {
  if (a.is_circle && b.is_circle) {
    const b2Vec2 d = a.xf.p - b.xf.p;
    const float r = a.circle.m_radius + b.circle.m_radius;
    return d.LengthSquared() < r * r;
  }
  // The distance test counts a pair as touching when its shapes come within a hair of each other's
  // skin. Pairs it is sure to decide one way are decided here, with a margin far beyond its hair and
  // its rounding: shapes whose boxes (which take in a polygon's skin) lie clearly apart cannot
  // touch, and shapes that both hold a small disc round one point overlap. Most of a scene's pairs
  // are one or the other (scenery running through the zones at the edges, a gun sunk in its tile);
  // the test is left to the pairs near enough for it to matter.
  constexpr float kMargin = 0.01f;
  if (a.aabb.lowerBound.x > b.aabb.upperBound.x + kMargin || b.aabb.lowerBound.x > a.aabb.upperBound.x + kMargin ||
      a.aabb.lowerBound.y > b.aabb.upperBound.y + kMargin || b.aabb.lowerBound.y > a.aabb.upperBound.y + kMargin)
    return false;
  // The middle of where the boxes overlap is where both shapes are most likely to be.
  const b2Vec2 lo = b2Max(a.aabb.lowerBound, b.aabb.lowerBound), hi = b2Min(a.aabb.upperBound, b.aabb.upperBound);
  const b2Vec2 mid = 0.5f * (lo + hi);
  if (holds_disc(a, mid, kMargin) && holds_disc(b, mid, kMargin)) return true;
  return b2TestOverlap(&a.shape(), 0, &b.shape(), 0, a.xf, b.xf);
}

bool PhysicsWorld::holds_disc(const Slot& s, b2Vec2 centre, float radius) {
  if (s.is_circle) {
    const float room = s.circle.m_radius - radius;
    return room > 0.0f && (centre - s.xf.p).LengthSquared() < room * room;
  }
  // Polygons are built in the world's own frame; the core alone, without its skin.
  const b2PolygonShape& p = s.polygon;
  for (int32 i = 0; i < p.m_count; ++i) {
    if (b2Dot(p.m_normals[i], centre - p.m_vertices[i]) > -radius) return false;
  }
  return true;
}

void PhysicsWorld::add_pair(int32_t a, int32_t b) {
  const uint64_t k = key(a, b);
  if (map_find(k)) return;
  const Slot& sa = slots_[static_cast<size_t>(a)];
  const Slot& sb = slots_[static_cast<size_t>(b)];
  // Colliders on one object never touch each other.
  if (sa.info.object == sb.info.object) return;
  if (!ignored_.empty() && is_ignored(*sa.info.collider, *sb.info.collider)) return;
  map_insert(k, static_cast<uint32_t>(pairs_.size()));
  pairs_.push_back({std::min(a, b), std::max(a, b), false, false});
}

void PhysicsWorld::find_contacts() {
  events_.clear();
  // Slots that died before the previous step have had their end events delivered: reuse them.
  for (int32_t slot : dead_slots_) {
    slots_[static_cast<size_t>(slot)].state = SlotState::free;
    slots_[static_cast<size_t>(slot)].info = {};
    free_slots_.push_back(slot);
  }
  dead_slots_.clear();

  sync(false);

  // The slots marked since the last step, in slot order, once each, those still in the world.
  std::sort(moved_.begin(), moved_.end());
  moved_.erase(std::unique(moved_.begin(), moved_.end()), moved_.end());
  std::erase_if(moved_, [this](int32_t slot) {
    const Slot& s = slots_[static_cast<size_t>(slot)];
    return s.state != SlotState::live || !s.moved;
  });
  for (int32_t slot : moved_) {
    Slot& s = slots_[static_cast<size_t>(slot)];
    query_slot_ = slot;
    query_buffer_.clear();
    query_out_ = &query_buffer_;
    tree_.Query(this, tree_.GetFatAABB(s.proxy));
    for (int32_t other : query_buffer_) {
      // A moved slot before this one has looked already, and boxes overlap both ways: whatever it
      // made of the pair stands.
      if (other < slot && slots_[static_cast<size_t>(other)].moved) continue;
      add_pair(slot, other);
    }
  }
  for (int32_t slot : moved_) slots_[static_cast<size_t>(slot)].moved = false;
  moved_.clear();

  // Every pair: drop it when a side has gone or the fattened boxes parted, else test the shapes.
  for (size_t i = 0; i < pairs_.size();) {
    Pair& p = pairs_[i];
    const Slot& sa = slots_[static_cast<size_t>(p.a)];
    const Slot& sb = slots_[static_cast<size_t>(p.b)];
    bool keep = sa.state == SlotState::live && sb.state == SlotState::live;
    if (keep && !ignored_.empty() && is_ignored(*sa.info.collider, *sb.info.collider)) keep = false;
    if (keep) keep = b2TestOverlap(tree_.GetFatAABB(sa.proxy), tree_.GetFatAABB(sb.proxy));
    const bool touching = keep && test(sa, sb);
    if (touching != p.touching) {
      // An end is of the kind its begin was, even if a collider became a trigger in between:
      // whoever counted the begin is waiting for that end.
      if (touching) p.trigger = sa.trigger || sb.trigger;
      events_.push_back({p.a, p.b, touching, p.trigger});
    }
    p.touching = touching;
    if (keep) {
      ++i;
      continue;
    }
    // Swap-remove, fixing the moved pair's index in the map.
    map_erase(key(p.a, p.b));
    if (i + 1 != pairs_.size()) {
      p = pairs_.back();
      *map_find(key(p.a, p.b)) = static_cast<uint32_t>(i);
    }
    pairs_.pop_back();
  }

  // Those that left the world since the last step, in slot order, as they are handed out again.
  std::sort(dying_.begin(), dying_.end());
  for (int32_t slot : dying_) {
    slots_[static_cast<size_t>(slot)].state = SlotState::dead;
    dead_slots_.push_back(slot);
  }
  dying_.clear();
}

size_t PhysicsWorld::touching_count() const {
  return static_cast<size_t>(std::count_if(pairs_.begin(), pairs_.end(), [](const Pair& p) { return p.touching; }));
}

void PhysicsWorld::overlap_circle(vec2 center, float radius, std::vector<Collider*>& out, bool include_triggers) {
  out.clear();
  if (!in_reach(center.x) || !in_reach(center.y) || !in_reach(radius)) return;
  sync(true);
  b2CircleShape probe;
  probe.m_radius = radius;
  b2Transform xf;
  xf.Set(b2Vec2(center.x, center.y), 0.0f);
  b2AABB box;
  box.lowerBound = b2Vec2(center.x - radius, center.y - radius);
  box.upperBound = b2Vec2(center.x + radius, center.y + radius);
  query_slot_ = -1;
  query_buffer_.clear();
  query_out_ = &query_buffer_;
  tree_.Query(this, box);
  std::sort(query_buffer_.begin(), query_buffer_.end());  // slot order: repeatable
  for (int32_t slot : query_buffer_) {
    const Slot& s = slots_[static_cast<size_t>(slot)];
    if (s.state != SlotState::live || (!include_triggers && s.trigger) || !in_world(*s.info.collider)) continue;
    if (b2TestOverlap(&probe, 0, &s.shape(), 0, xf, s.xf)) out.push_back(s.info.collider);
  }
}

// ---------------------------------------------------------------------------------------------
uint32_t* PhysicsWorld::map_find(uint64_t k) {
  const size_t mask = map_keys_.size() - 1;
  for (size_t i = hash64(k) & mask;; i = (i + 1) & mask) {
    if (map_keys_[i] == k) return &map_values_[i];
    if (map_keys_[i] == kEmptyKey) return nullptr;
  }
}

void PhysicsWorld::map_insert(uint64_t k, uint32_t v) {
  if ((map_count_ + 1) * 2 > map_keys_.size()) map_grow();
  const size_t mask = map_keys_.size() - 1;
  size_t i = hash64(k) & mask;
  while (map_keys_[i] != kEmptyKey) i = (i + 1) & mask;
  map_keys_[i] = k;
  map_values_[i] = v;
  ++map_count_;
}

void PhysicsWorld::map_erase(uint64_t k) {
  const size_t mask = map_keys_.size() - 1;
  size_t i = hash64(k) & mask;
  while (map_keys_[i] != k) {
    if (map_keys_[i] == kEmptyKey) return;
    i = (i + 1) & mask;
  }
  // Backward-shift deletion keeps probe chains intact without tombstones.
  size_t hole = i;
  for (size_t j = (hole + 1) & mask; map_keys_[j] != kEmptyKey; j = (j + 1) & mask) {
    const size_t home = hash64(map_keys_[j]) & mask;
    const bool between = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
    if (between) continue;
    map_keys_[hole] = map_keys_[j];
    map_values_[hole] = map_values_[j];
    hole = j;
  }
  map_keys_[hole] = kEmptyKey;
  --map_count_;
}

void PhysicsWorld::map_grow() {
  std::vector<uint64_t> keys = std::move(map_keys_);
  std::vector<uint32_t> values = std::move(map_values_);
  map_keys_.assign(keys.size() * 2, kEmptyKey);
  map_values_.assign(keys.size() * 2, 0);
  map_count_ = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != kEmptyKey) map_insert(keys[i], values[i]);
  }
}

}  // namespace engine
