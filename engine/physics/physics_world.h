#pragma once
// Contacts in the x-y plane on Box2D's dynamic tree and shape tests. We keep our own pair list
// rather than a b2World: every pair's begin and end is known exactly, nothing sleeps, objects moved
// by their behaviours need no special body type, and a removed object's contacts end cleanly.
//
// One step: rigid bodies integrate, the shape of every collider whose object moved (or whose own
// size changed) is built anew from its object's world transform, proxies that left their fattened
// box look for new neighbours, every candidate pair is tested, and begin/end events are buffered
// for the engine to deliver. A shape whose object has not moved is kept as it is: most of a scene
// (scenery, guns on the ground, a held formation) stands still in most frames.

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_dynamic_tree.h>
#include <box2d/b2_polygon_shape.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/tag.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"

namespace engine {

struct ContactEvent {
  int32_t a = -1, b = -1;  // slots
  bool begin = true;
  bool trigger = false;
};

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  vec3 gravity{0.0f, -9.81f, 0.0f};

  void register_collider(Collider& c);
  void unregister_collider(Collider& c);
  void register_body(RigidBody& b);
  void unregister_body(RigidBody& b);

  // Two colliders that ignore each other never touch; a touching pair ends at the next step.
  void set_ignore(Collider& a, Collider& b, bool ignore = true);
  bool is_ignored(const Collider& a, const Collider& b) const;

  void integrate(float step);  // rigid bodies
  void find_contacts();        // fills events()
  const std::vector<ContactEvent>& events() const { return events_; }

  // What a slot in an event refers to. `collider` is null once the collider has gone.
  struct SlotInfo {
    Collider* collider = nullptr;
    ObjectHandle object;
    Tag tag;
  };
  const SlotInfo& slot_info(int32_t slot) const { return slots_[static_cast<size_t>(slot)].info; }

  // Every collider in the world whose shape overlaps the circle, from the objects' current positions.
  void overlap_circle(vec2 center, float radius, std::vector<Collider*>& out, bool include_triggers = true);

  size_t collider_count() const { return colliders_.size(); }
  size_t pair_count() const { return pairs_.size(); }
  size_t touching_count() const;

 private:
  enum class SlotState : uint8_t { free, live, dying, dead };
  struct Slot {
    SlotInfo info;
    SlotState state = SlotState::free;
    bool trigger = false;
    bool moved = false;
    int32_t proxy = -1;
    b2Transform xf{};
    b2CircleShape circle;
    b2PolygonShape polygon;
    bool is_circle = true;
    // The engine's transform clock when the shape was built, and the shape's box then: the shape
    // is kept while its object's transform is not stamped after it.
    uint64_t built_at = 0;
    b2AABB aabb{};
    // The tree has been handed the unchanged box once since the shape was built, which shrinks a
    // box fattened for a fast move once it stops: handing it again would change nothing.
    bool settled = false;
    const b2Shape& shape() const {
      return is_circle ? static_cast<const b2Shape&>(circle) : static_cast<const b2Shape&>(polygon);
    }
  };
  struct Pair {
    int32_t a, b;
    bool touching;
    bool trigger;  // the kind of contact it began as
  };

  void sync(bool for_query);
  void attach(Collider& c);
  void detach(Collider& c);
  // Builds the slot's shape and box from the collider's object; false, leaving the slot as it was,
  // when the object's transform cannot give a shape.
  bool update_shape(Slot& s, Collider& c);
  // Whether the slot's shape was built from the collider's object as it stands now.
  static bool shape_current(const Slot& s, const Collider& c);
  bool build_shape(Slot& s, const Collider& c);
  // One warning per object name: a broken template spawned a hundred times says so once.
  void refuse(const Collider& c);
  bool test(const Slot& a, const Slot& b) const;
  // Whether the slot's shape holds the whole disc.
  static bool holds_disc(const Slot& s, b2Vec2 centre, float radius);
  void add_pair(int32_t a, int32_t b);
  static uint64_t key(int32_t a, int32_t b);

  // Open-addressed map from pair key to index in pairs_, so adding a pair allocates nothing once
  // the table has grown to the scene's size.
  void map_insert(uint64_t k, uint32_t index);
  uint32_t* map_find(uint64_t k);
  void map_erase(uint64_t k);
  void map_grow();

  b2DynamicTree tree_;
  std::vector<Slot> slots_;
  std::vector<int32_t> free_slots_;
  std::vector<int32_t> dead_slots_;
  std::vector<Collider*> colliders_;
  std::vector<RigidBody*> bodies_;
  std::vector<Pair> pairs_;
  // Slots whose box the tree moved (or that joined, or that may meet a pair no longer ignored): they
  // look for new neighbours at the next step. Marked as it happens, so a step need not look at every
  // slot for them; a slot may be listed more than once.
  void mark_moved(int32_t slot) {
    slots_[static_cast<size_t>(slot)].moved = true;
    moved_.push_back(slot);
  }
  std::vector<int32_t> moved_;
  std::vector<int32_t> dying_;  // slots that left the world since the last step
  std::vector<ContactEvent> events_;
  std::vector<uint64_t> map_keys_;
  std::vector<uint32_t> map_values_;
  size_t map_count_ = 0;
  std::vector<uint64_t> ignored_;  // sorted pair keys by collider uid
  std::set<std::string> refused_names_;
  int32_t query_slot_ = -1;
  std::vector<int32_t>* query_out_ = nullptr;
  std::vector<int32_t> query_buffer_;

 public:
  bool QueryCallback(int32_t proxy);  // b2DynamicTree visitor
};

}  // namespace engine
