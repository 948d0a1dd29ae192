/*
 * Runs small scenes in a real engine and checks which contacts the physics step reports, what
 * circle queries find, how rigid bodies move and how broken transforms are left out. World makes
 * the engine and gives each object from add() a Contacts component, which writes down the
 * callbacks it receives; the tests then compare that record with the expected list. Contacts
 * change when a step runs, so a test has to run frames before it reads them, while queries answer
 * for the present state with no step in between.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "helpers/math_asserts.h"

namespace engine {
namespace {

constexpr double kStep = 1.0 / 60.0;

// Writes each contact as "collision_begin other", or "collision_end -:Tag" when the other object
// is gone (then the collider must be gone as well).
class Contacts : public Behaviour {
 public:
  std::vector<std::string> events;
  std::vector<Contact> contacts;
  void on_trigger_begin(const Contact& c) override { add("trigger_begin", c); }
  void on_trigger_end(const Contact& c) override { add("trigger_end", c); }
  void on_collision_begin(const Contact& c) override { add("collision_begin", c); }
  void on_collision_end(const Contact& c) override { add("collision_end", c); }

 private:
  // A removed object has no name left to read, so its tag is written instead, as in "-:Rock". A
  // collider pointer that outlives its object adds extra words, which makes the comparison with an
  // expected list fail. The contact is copied as it was: a kept begin still points at its object
  // after that object is gone.
  void add(const char* what, const Contact& c) {
    std::string who = c.other ? c.other->name() : "-:" + c.other_tag.name();
    if (!c.other && c.other_collider) who += " (with a collider left over)";
    events.push_back(std::string(what) + " " + who);
    contacts.push_back(c);
  }
};

ColliderDesc circle(float radius, bool trigger = false) {
  ColliderDesc d;
  d.radius = radius;
  d.trigger = trigger;
  return d;
}

// Width and height are full sizes, the angle is in degrees, and the offset is in the object's own
// space, so the object's turn and scale carry it along.
ColliderDesc box(float w, float h, float angle = 0.0f, vec2 offset = vec2(0)) {
  ColliderDesc d;
  d.shape = ShapeKind::box;
  d.size = {w, h};
  d.angle = angle;
  d.offset = offset;
  return d;
}

using Events = std::vector<std::string>;

// A scene of its own: the first frame (which has no physics step) is behind it, so every later
// frame at 1/60 s is exactly one step.
struct World {
  Engine engine;
  World() { engine.frame(kStep); }

  // The default tag matters: the partner of a removed object logs the tag, so the end reads
  // "collision_end -:Rock" unless the test chose another.
  GameObject& add(const std::string& name, const ColliderDesc& desc, vec3 at = vec3(0), std::string_view tag = "Rock") {
    GameObject& o = engine.create_object(name);
    o.set_position(at);
    o.set_tag(tag);
    o.add_collider(desc);
    o.add_component<Contacts>();
    return o;
  }
  void frames(int n) { engine.run_frames(n, kStep); }
  // Needs an object made by add(), which is what gives it the Contacts component.
  static Events& events(GameObject& o) { return o.get_component<Contacts>()->events; }
};

using testing_support::near;

// --- contacts ------------------------------------------------------------------------------------

TEST(PhysicsContacts, PassingThroughBeginsAndEndsOnce) {
  struct Case {
    const char* name;
    ColliderDesc mover, target;
    float target_turn;  // degrees about z
    float speed;
    float y;
    const char* kind;  // "collision", "trigger" or "" for a miss
  };
  // The sizes in a plain pair reach 0.5 each, so a height of 0.9 still touches and 1.05 passes
  // clear. The fast pair moves 1 unit a step and overlaps while the centres are less than 0.6
  // apart, a stretch of 1.2, so one step is sure to land inside it.
  const Case cases[] = {
      {"circles", circle(0.5f), circle(0.5f), 0, 6, 0, "collision"},
      {"box and circle", box(1, 1), circle(0.5f), 0, 6, 0.9f, "collision"},
      {"rotated boxes", box(2, 0.2f, 45), box(1, 1), 30, 6, 0.5f, "collision"},
      {"fast and small", circle(0.3f), circle(0.3f), 0, 60, 0, "collision"},
      {"mover is a trigger", circle(0.5f, true), circle(0.5f), 0, 6, 0, "trigger"},
      {"target is a trigger", box(1, 1), circle(0.5f, true), 0, 6, 0, "trigger"},
      {"passes above", circle(0.5f), circle(0.5f), 0, 6, 1.05f, ""},
      {"box corner clears the circle", box(1, 1), circle(0.5f), 0, 6, 1.05f, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    GameObject& target = w.add("target", c.target);
    target.set_rotation(angle_axis(c.target_turn, {0, 0, 1}));
    GameObject& mover = w.add("mover", c.mover, {-8, c.y, 0});
    mover.add_rigid_body().velocity = vec3(c.speed, 0, 0);
    // Enough steps for 16 units: at speed 6 that is 160 steps, from x = -8 to 8. The check after
    // it shows that the mover came out on the far side, so a solid contact reports but does not
    // stop it.
    w.frames(static_cast<int>(std::ceil(16.0f / c.speed * 60.0f)));
    ASSERT_GT(mover.position().x, 7.0f);

    const std::string kind = c.kind;
    const Events want_target = kind.empty() ? Events{} : Events{kind + "_begin mover", kind + "_end mover"};
    const Events want_mover = kind.empty() ? Events{} : Events{kind + "_begin target", kind + "_end target"};
    EXPECT_EQ(World::events(target), want_target);
    EXPECT_EQ(World::events(mover), want_mover);
    EXPECT_EQ(w.engine.physics().touching_count(), 0u);
  }
}

TEST(PhysicsContacts, ContactsSayWhoAndWhere) {
  World w;
  GameObject& a = w.add("a", circle(0.5f), {0, 0, 0}, "Player");
  GameObject& b = w.add("b", circle(0.5f, true), {0.8f, 0.2f, 0}, "Stone");
  w.frames(1);
  ASSERT_EQ(World::events(a), Events{"trigger_begin b"});
  const Contact& c = a.get_component<Contacts>()->contacts.at(0);
  EXPECT_EQ(c.other, &b);
  EXPECT_EQ(c.other_collider, b.collider());
  EXPECT_EQ(c.self_collider, a.collider());
  EXPECT_EQ(c.other_tag, Tag::of("Stone"));
  EXPECT_EQ(c.other_handle, b.handle());
  EXPECT_TRUE(c.trigger);
  // With two circles of equal size the point lies half way between the centres: half of (0.8,
  // 0.2).
  EXPECT_TRUE(near(c.point, {0.4f, 0.1f, 0}));
  EXPECT_EQ(b.get_component<Contacts>()->contacts.at(0).other_tag, Tag::of("Player"));
}

// What happens to "x", touching "partner" at the origin, within a frame or two. Each script starts
// with x made at the origin in a frame not yet stepped.
TEST(PhysicsContacts, ObjectsMadeMovedHiddenAndDestroyedWithinAFrame) {
  struct Case {
    const char* name;
    std::function<void(World&, GameObject& x)> script;
    Events partner;
    Events x;  // when x is still there at the end
  };
  const vec3 far(20, 0, 0);
  const Case cases[] = {
      {"made and destroyed after the frame's step",
       [](World& w, GameObject& x) {
         // A destroyed object is taken away by the next frame, after that frame's step if it has
         // one. With 0 seconds x goes before any step has seen it, so no contact is reported; in
         // the next case the step sees x first, and the end follows.
         w.engine.destroy(x);
         w.engine.frame(0.0);  // a frame with no step: the removal only
       },
       {},
       {}},
      {"destroyed at once, still in the frame's step",
       [](World& w, GameObject& x) { w.engine.destroy(x); },
       {"collision_begin x", "collision_end -:Rock"},
       {}},
      {"made and hidden before a step", [](World&, GameObject& x) { x.set_active(false); }, {}, {}},
      {"made, then touching", [](World&, GameObject&) {}, {"collision_begin x"}, {"collision_begin partner"}},
      {"hidden while touching, then shown",
       [](World& w, GameObject& x) {
         // Each change needs a step to become an event: one to begin, one to end. The final
         // set_active() is picked up by the frames that the loop runs after the script.
         w.frames(1);
         x.set_active(false);
         w.frames(1);
         x.set_active(true);
       },
       // The hidden side hears nothing; the partner hears the end, with x still there.
       {"collision_begin x", "collision_end x", "collision_begin x"},
       {"collision_begin partner", "collision_begin partner"}},
      {"hidden and shown again between steps",
       [](World& w, GameObject& x) {
         w.frames(1);
         x.set_active(false);
         x.set_active(true);
       },
       {"collision_begin x"},
       {"collision_begin partner"}},
      {"hidden, queried and shown again between steps",
       [](World& w, GameObject& x) {
         // The query brings the world up to date while x is hidden. That must not count as an end,
         // because contacts are compared from step to step.
         w.frames(1);
         x.set_active(false);
         std::vector<Collider*> found;
         w.engine.physics().overlap_circle({0, 0}, 1, found);
         EXPECT_EQ(found.size(), 1u) << "a hidden object is not in the world";
         x.set_active(true);
       },
       {"collision_begin x"},
       {"collision_begin partner"}},
      {"collider disabled, then enabled",
       [](World& w, GameObject& x) {
         // As with hiding, the partner hears the end, while x, whose own collider is off, does
         // not.
         w.frames(1);
         x.collider()->set_enabled(false);
         w.frames(1);
         x.collider()->set_enabled(true);
       },
       {"collision_begin x", "collision_end x", "collision_begin x"},
       {"collision_begin partner", "collision_begin partner"}},
      {"destroyed while touching",
       [](World& w, GameObject& x) {
         w.frames(1);
         w.engine.destroy(x);
       },
       {"collision_begin x", "collision_end -:Rock"},
       {}},
      {"destroyed while touching, with a new one in its place",
       [](World& w, GameObject& x) {
         w.frames(1);
         w.engine.destroy(x);
         // x is gone before y is made in the same spot, so the next step finds both an end and a
         // begin; the partner hears the end first.
         w.engine.frame(0.0);  // the removal, with no step
         w.add("y", circle(0.5f), {0, 0, 0}, "Stone");
       },
       {"collision_begin x", "collision_end -:Rock", "collision_begin y"},
       {}},
      {"destroyed in the frame its contact began",
       [](World&, GameObject& x) {
         // Destroys its own object from inside the contact callback. The object must last until
         // both sides have been told, so that the partner still logs the begin with a name, and
         // its end comes later with the tag alone.
         struct Suicide : Behaviour {
           void on_collision_begin(const Contact&) override { engine().destroy(object()); }
         };
         x.add_component<Suicide>();
       },
       {"collision_begin x", "collision_end -:Rock"},
       {}},
      {"turned into a trigger while touching",
       [far](World& w, GameObject& x) {
         // The change alone sends nothing: the step after it neither ends nor restarts the
         // contact, so x has to move away to bring out the end.
         w.frames(1);
         x.collider()->set_trigger(true);
         w.frames(1);
         x.set_position(far);
       },
       // The end is of the kind its begin was.
       {"collision_begin x", "collision_end x"},
       {"collision_begin partner", "collision_end partner"}},
      {"moved away and back between steps",
       [far](World& w, GameObject& x) {
         w.frames(1);
         x.set_position(far);
         x.set_position(vec3(0));
       },
       {"collision_begin x"},
       {"collision_begin partner"}},
      {"moved away, then back",
       [far](World& w, GameObject& x) {
         w.frames(1);
         x.set_position(far);
         w.frames(1);
         x.set_position(vec3(0));
       },
       {"collision_begin x", "collision_end x", "collision_begin x"},
       {"collision_begin partner", "collision_end partner", "collision_begin partner"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    GameObject& partner = w.add("partner", circle(0.5f));
    GameObject& x = w.add("x", circle(0.5f), {0, 0, 0}, "Rock");
    // The script may destroy x, so the handle is taken first. Afterwards the object is looked up
    // by handle and the reference is not used again.
    const ObjectHandle xh = x.handle();
    c.script(w, x);
    w.frames(3);
    EXPECT_EQ(World::events(partner), c.partner);
    if (GameObject* still = w.engine.get(xh)) {
      EXPECT_EQ(World::events(*still), c.x);
    }
    for (const Contact& k : partner.get_component<Contacts>()->contacts) {
      if (!k.other) {
        EXPECT_EQ(k.other_handle, xh) << "the end of a removed object names it";
      }
    }
  }
}

TEST(PhysicsContacts, IgnoringAPair) {
  World w;
  GameObject& a = w.add("a", circle(0.5f));
  GameObject& b = w.add("b", circle(0.5f), {0.5f, 0, 0});
  GameObject& c = w.add("c", circle(0.5f), {0.25f, 0.3f, 0});
  PhysicsWorld& physics = w.engine.physics();
  w.frames(1);
  Events& seen = World::events(a);
  // Sorted in place: later events are added behind this sorted start, so the comparisons below can
  // name the whole list.
  std::sort(seen.begin(), seen.end());  // the pairs' order is the broad phase's
  ASSERT_EQ(seen, (Events{"collision_begin b", "collision_begin c"}));
  std::sort(World::events(b).begin(), World::events(b).end());

  physics.set_ignore(*a.collider(), *b.collider());
  EXPECT_TRUE(physics.is_ignored(*b.collider(), *a.collider()));
  EXPECT_FALSE(physics.is_ignored(*a.collider(), *c.collider()));
  w.frames(3);
  EXPECT_EQ(World::events(a), (Events{"collision_begin b", "collision_begin c", "collision_end b"}))
      << "setting it while touching ends the contact, once";
  EXPECT_EQ(World::events(b), (Events{"collision_begin a", "collision_begin c", "collision_end a"}));

  // The pair has no order: it was set as a, b and is cleared as b, a.
  physics.set_ignore(*b.collider(), *a.collider(), false);
  w.frames(2);
  EXPECT_EQ(World::events(a).back(), "collision_begin b") << "clearing it while overlapping begins it again";
  EXPECT_EQ(World::events(a).size(), 4u);
  EXPECT_EQ(World::events(c).size(), 2u) << "a third collider never noticed";

  // Ignored from the start: never a begin, however they move.
  GameObject& d = w.add("d", circle(0.5f), {10, 0, 0});
  GameObject& e = w.add("e", circle(0.5f), {10, 0, 0});
  physics.set_ignore(*d.collider(), *e.collider());
  w.frames(1);
  // The two part and then meet again in another place, so the ignore has to outlast the time
  // apart.
  e.set_position({30, 0, 0});
  w.frames(1);
  d.set_position({30, 0.1f, 0});
  w.frames(1);
  EXPECT_EQ(World::events(d), Events{});
}

TEST(PhysicsContacts, CollidersOnOneObjectNeverTouch) {
  World w;
  GameObject& o = w.add("o", circle(0.5f));
  o.add_collider(box(1, 1));
  o.add_collider(circle(0.3f, true));
  w.frames(2);
  EXPECT_EQ(World::events(o), Events{});
  EXPECT_EQ(w.engine.physics().touching_count(), 0u);

  GameObject& other = w.add("other", circle(0.1f), {0.1f, 0, 0});
  w.frames(1);
  // Contacts are kept for pairs of colliders, not of objects. Three colliders against one make
  // three pairs, and the newcomer hears a begin for each.
  EXPECT_EQ(w.engine.physics().touching_count(), 3u) << "each of o's colliders touches the newcomer";
  EXPECT_EQ(World::events(other).size(), 3u);
}

TEST(PhysicsQuery, OverlapCircleSeesShapesWhereTheyAreNow) {
  struct Case {
    const char* name;
    ColliderDesc desc;
    quat rotation;
    vec3 scale;
    vec2 probe;
    float radius;
    bool hit;
  };
  const quat none(1, 0, 0, 0);
  const quat turn45 = angle_axis(45, {0, 0, 1});
  const quat banked = angle_axis(90, {1, 0, 0});  // a flat box seen edge on
  ColliderDesc triangle;
  triangle.shape = ShapeKind::polygon;
  triangle.points = {{0, 0}, {2, 0}, {0, 2}};
  // Some cases are near misses that a bounding box would get wrong. The unit box's corner is at
  // (0.5, 0.5) and the probe at (0.6, 0.6) is 0.14 away, more than its radius of 0.1. The scaled
  // circle has radius 1: a probe at 1.05 reaches in to 0.95, one at 1.15 just to 1.05. The probe
  // inside the triangle touches no side, so being contained has to count as a hit.
  const Case cases[] = {
      {"box turned in its collider, on the diagonal", box(2, 0.2f, 45), none, vec3(1), {0.6f, 0.6f}, 0.1f, true},
      {"box turned in its collider, off the diagonal", box(2, 0.2f, 45), none, vec3(1), {0.6f, -0.6f}, 0.1f, false},
      {"box turned with its object, on the diagonal", box(2, 0.2f), turn45, vec3(1), {0.6f, 0.6f}, 0.1f, true},
      {"box turned with its object, off the diagonal", box(2, 0.2f), turn45, vec3(1), {0.6f, -0.6f}, 0.1f, false},
      {"offset box follows the turn", box(1, 1, 0, {2, 0}), angle_axis(90, {0, 0, 1}), vec3(1), {0, 2}, 0.1f, true},
      {"offset box is not left behind", box(1, 1, 0, {2, 0}), angle_axis(90, {0, 0, 1}), vec3(1), {2, 0}, 0.1f, false},
      {"box corner misses a probe by the side", box(1, 1), none, vec3(1), {0.6f, 0.6f}, 0.1f, false},
      {"box edge", box(1, 1), none, vec3(1), {0.55f, 0}, 0.1f, true},
      {"scaled circle", circle(0.5f), none, vec3(2), {1.05f, 0}, 0.1f, true},
      {"scaled circle, outside", circle(0.5f), none, vec3(2), {1.15f, 0}, 0.1f, false},
      {"scaled box", box(1, 1), none, vec3(3, 1, 1), {1.45f, 0}, 0.01f, true},
      {"edge-on box keeps its length", box(2, 1), banked, vec3(1), {0.9f, 0.05f}, 0.1f, true},
      {"edge-on box has no height", box(2, 1), banked, vec3(1), {0.9f, 0.3f}, 0.1f, false},
      {"triangle inside", triangle, none, vec3(1), {0.5f, 0.5f}, 0.1f, true},
      {"triangle beyond its long side", triangle, none, vec3(1), {1.3f, 1.3f}, 0.1f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    GameObject& o = w.add("o", c.desc);
    o.set_rotation(c.rotation);
    o.set_local_scale(c.scale);
    std::vector<Collider*> found;
    // No step has run since the object was made, turned and scaled, so the query itself must bring
    // the shapes up to date.
    w.engine.physics().overlap_circle(c.probe, c.radius, found);
    EXPECT_EQ(found.size(), c.hit ? 1u : 0u);
  }
}

TEST(PhysicsQuery, OverlapCircleFilters) {
  World w;
  GameObject& solid = w.add("solid", circle(0.5f));
  GameObject& trigger = w.add("trigger", circle(0.5f, true));
  GameObject& hidden = w.add("hidden", circle(0.5f));
  GameObject& disabled = w.add("disabled", circle(0.5f));
  GameObject& moved = w.add("moved", circle(0.5f), {50, 0, 0});
  w.frames(1);
  hidden.set_active(false);
  disabled.collider()->set_enabled(false);
  moved.set_position({0.5f, 0, 0});  // no step since
  GameObject& fresh = w.add("fresh", circle(0.5f), {-0.5f, 0, 0});

  // Starts with a stray entry to show that the query empties the list before filling it.
  std::vector<Collider*> found{nullptr};
  w.engine.physics().overlap_circle({0, 0}, 0.2f, found);
  // Colliders come in the order they were made. moved and fresh, half a unit to either side with
  // radius 0.5, just reach the origin and so the probe.
  EXPECT_EQ(found, (std::vector<Collider*>{solid.collider(), trigger.collider(), moved.collider(), fresh.collider()}));
  w.engine.physics().overlap_circle({0, 0}, 0.2f, found, false);
  EXPECT_EQ(found, (std::vector<Collider*>{solid.collider(), moved.collider(), fresh.collider()}));
  w.engine.physics().overlap_circle({0, 5}, 0.2f, found);
  EXPECT_TRUE(found.empty());
}

// --- rigid bodies --------------------------------------------------------------------------------

TEST(PhysicsBodies, VelocityGravityAndForces) {
  struct Case {
    const char* name;
    RigidBodyDesc desc;
    std::function<void(RigidBody&)> push;  // once, before the first step
    vec3 velocity;                         // after one second
    vec3 position;
  };
  RigidBodyDesc moving;
  moving.velocity = {2, 0, 0};
  RigidBodyDesc falling;
  falling.use_gravity = true;
  RigidBodyDesc heavy;
  heavy.mass = 2;
  // A kinematic body keeps the velocity it was given but is not carried along by it, and neither
  // gravity nor pushes change it.
  RigidBodyDesc kinematic;
  kinematic.is_kinematic = true;
  kinematic.velocity = {1, 0, 0};
  kinematic.use_gravity = true;
  const float h = 1.0f / 60.0f;
  // After step k the speed is k * g * h, so the distance is 1 + 2 + ... + 60 = 1830 times g * h *
  // h, about -4.99. Position before velocity, or the smooth formula's -4.905, would fall outside
  // the tolerance.
  const float fall = -9.81f * h * h * (60 * 61 / 2);  // velocity first, then position, each step
  const Case cases[] = {
      {"velocity", moving, {}, {2, 0, 0}, {2, 0, 0}},
      {"no gravity unless asked", RigidBodyDesc{}, {}, {0, 0, 0}, {0, 0, 0}},
      {"gravity", falling, {}, {0, -9.81f, 0}, {0, fall, 0}},
      {"force acts for one step",
       heavy,
       [](RigidBody& b) {
         // A force of 2 on a mass of 2 is an acceleration of 1 for one step, which leaves a speed
         // of 1/60. The force is then spent, so one second of drift covers 1/60 as well.
         b.add_force({2, 0, 0});
       },
       {h, 0, 0},
       {h, 0, 0}},
      {"acceleration ignores mass",
       heavy,
       [](RigidBody& b) {
         b.add_force({0, 6, 0}, ForceMode::acceleration);
       },
       {0, 6 * h, 0},
       {0, 6 * h, 0}},
      {"impulse divides by mass",
       heavy,
       [](RigidBody& b) {
         b.add_force({3, 0, 0}, ForceMode::impulse);
       },
       {1.5f, 0, 0},
       {1.5f, 0, 0}},
      {"velocity change",
       heavy,
       [](RigidBody& b) {
         b.add_force({0, 0, 5}, ForceMode::velocity_change);
       },
       {0, 0, 5},
       {0, 0, 5}},
      {"kinematic ignores all of it",
       kinematic,
       [](RigidBody& b) {
         b.add_force({9, 9, 9}, ForceMode::impulse);
       },
       {1, 0, 0},
       {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    GameObject& o = w.engine.create_object("o");
    RigidBody& body = o.add_rigid_body(c.desc);
    // An empty function stands for no push; calling one would throw.
    if (c.push) c.push(body);
    w.frames(60);
    EXPECT_TRUE(near(body.velocity, c.velocity, 1e-4f));
    EXPECT_TRUE(near(o.position(), c.position, 1e-3f));
  }
}

TEST(PhysicsBodies, ExplosionForceFallsOffWithDistance) {
  struct Case {
    vec3 at;
    float upwards;
    vec3 velocity;
  };
  // The push is 10 * (1 - distance / 4): 5 at a distance of 2, and 2.5 at 3. An upwards value of 2
  // puts the source of the push 2 lower, which turns its direction to 45 degrees, while its
  // strength still follows the true distance of 2.
  const Case cases[] = {
      {{2, 0, 0}, 0, {5, 0, 0}},                              // half the radius: half the force
      {{0, -3, 0}, 0, {0, -2.5f, 0}},                         // three quarters out
      {{0, 4, 0}, 0, {0, 0, 0}},                              // at the edge
      {{6, 0, 0}, 0, {0, 0, 0}},                              // outside
      {{2, 0, 0}, 2, {5 * 0.70710678f, 5 * 0.70710678f, 0}},  // lifted from below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << " " << c.at.y << " up " << c.upwards);
    World w;
    GameObject& o = w.engine.create_object("o");
    // Positions in the table are counted from the explosion's centre, which is kept off the origin
    // so that a push measured from the origin would show up.
    o.set_position(c.at + vec3(1, 1, 0));
    RigidBody& body = o.add_rigid_body();
    body.add_explosion_force(10, {1, 1, 0}, 4, c.upwards, ForceMode::impulse);
    EXPECT_TRUE(near(body.velocity, c.velocity, 1e-4f));
  }
}

TEST(PhysicsBodies, AngularVelocityTurnsAboutWorldAxes) {
  World w;
  GameObject& o = w.engine.create_object("o");
  o.set_rotation(angle_axis(90, {0, 1, 0}));
  RigidBodyDesc d;
  d.angular_velocity = {0, 0, 90};
  d.angular_drag = 0;
  RigidBody& body = o.add_rigid_body(d);
  w.frames(60);
  // The right factor is applied first: the old turn takes forward from z to x, then the spin about
  // the world's z takes it from x to y. Spinning about the object's own axis would give another
  // result.
  const quat want = angle_axis(90, {0, 0, 1}) * angle_axis(90, {0, 1, 0});
  // q and -q are the same rotation, so the sign of the dot product is dropped.
  EXPECT_GT(std::abs(glm::dot(o.rotation(), want)), 1 - 1e-5f);
  EXPECT_TRUE(near(o.forward(), {0, 1, 0}));

  body.angular_velocity = vec3(0);
  // With the old spin cleared, the torque alone gives 90 degrees a second, and 60 steps make one
  // more quarter turn, from y to -x.
  body.add_torque({0, 0, 90}, ForceMode::velocity_change);
  w.frames(60);
  EXPECT_TRUE(near(o.forward(), {-1, 0, 0}));
}

// --- kept shapes ----------------------------------------------------------------------------------

// A shape is built anew only when its object (or a parent) moved, turned or grew, or the collider's
// own size changed; each of those, made after the shape has been kept for a few steps, must reach
// the contacts and the queries at once.
TEST(PhysicsKeptShapes, EveryChangeThatMovesAShapeIsSeen) {
  struct Case {
    const char* name;
    ColliderDesc desc;
    // Each change brings the shape over the origin. An offset of 3 puts the box at 6, and half a
    // turn about the object at 3 swings it to 0. An offset of -1 puts it at 2, and a scale of 3
    // makes that -3, so it also lands on 0. Leaving the parent keeps the local position of 0,
    // which then is the world's origin.
    std::function<void(GameObject& mover, GameObject& holder)> change;
  };
  // The mover's shape starts 3 units right of a small target at the origin, on a holder at 3, 0.
  const Case cases[] = {
      {"the object moves", circle(0.5f), [](GameObject& m, GameObject&) { m.set_local_position({-3, 0, 0}); }},
      {"the object turns, swinging its offset box",
       box(1, 1, 0, {3, 0}), [](GameObject& m, GameObject&) { m.set_local_rotation(angle_axis(180, {0, 0, 1})); }},
      {"the object grows", box(1, 1, 0, {-1, 0}), [](GameObject& m, GameObject&) { m.set_local_scale(vec3(3)); }},
      {"the circle's radius grows", circle(0.5f), [](GameObject& m, GameObject&) { m.collider()->set_radius(3); }},
      {"the box's size grows", box(1, 1), [](GameObject& m, GameObject&) { m.collider()->set_size({6, 1}); }},
      {"the parent moves", circle(0.5f), [](GameObject&, GameObject& h) { h.set_position({0, 0, 0}); }},
      {"the parent turns", box(1, 1, 0, {3, 0}),
       [](GameObject&, GameObject& h) { h.set_local_rotation(angle_axis(180, {0, 0, 1})); }},
      {"the parent grows", box(1, 1, 0, {-1, 0}), [](GameObject&, GameObject& h) { h.set_local_scale(vec3(3)); }},
      {"the object leaves its parent where it is", circle(0.5f),
       [](GameObject& m, GameObject&) { m.set_parent(nullptr, false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    GameObject& target = w.add("target", circle(0.2f));
    GameObject& holder = w.engine.create_object("holder");
    holder.set_position({3, 0, 0});
    GameObject& mover = w.add("mover", c.desc);
    mover.set_parent(&holder, false);
    // The shape has to be kept from earlier steps before it is changed; otherwise its first build
    // would pick up the new state and the case would prove nothing.
    w.frames(3);
    ASSERT_TRUE(World::events(target).empty());
    std::vector<Collider*> found;
    w.engine.physics().overlap_circle({0, 0}, 0.2f, found);
    ASSERT_EQ(found.size(), 1u);

    c.change(mover, holder);
    // A query between steps sees the shape where it is now, and so does the next step.
    w.engine.physics().overlap_circle({0, 0}, 0.2f, found);
    EXPECT_EQ(found.size(), 2u);
    w.frames(1);
    EXPECT_EQ(World::events(target), Events{"collision_begin mover"});
  }
}

// A shape that stands still keeps its contacts: it begins once, ends when the other leaves, and
// begins again when the other comes back, though it was never built anew.
TEST(PhysicsKeptShapes, AStillShapeStillMeetsWhatComesAndGoes) {
  World w;
  GameObject& still = w.add("still", box(2, 2));
  GameObject& visitor = w.add("visitor", circle(0.5f), {5, 0, 0});
  w.frames(2);
  // The box reaches 1 and the visitor has radius 0.5, so at 1.2 they overlap and at 5 they are
  // apart. Two steps at each stop show that staying there sends no second begin.
  for (const float x : {1.2f, 5.0f, -1.2f, -5.0f}) {
    visitor.set_position({x, 0, 0});
    w.frames(2);
  }
  EXPECT_EQ(World::events(still), (Events{"collision_begin visitor", "collision_end visitor", "collision_begin visitor",
                                          "collision_end visitor"}));
}

// --- the last guard --------------------------------------------------------------------------------

// Content cannot hold NaN, but arithmetic can still make it (or a point far beyond the world): such
// an object takes no part in contacts, and says so once, instead of stopping the program inside the
// shape set-up.
TEST(PhysicsGuard, AnObjectWithABrokenTransformIsLeftOutWithOneWarning) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // 3e30 is a finite number, so keeping it out takes a check of range as well as one for NaN and
  // infinity.
  for (const vec3 at : {vec3(nan, 0.5f, 0), vec3(std::numeric_limits<float>::infinity(), 0, 0), vec3(0, 3e30f, 0)}) {
    for (const bool is_box : {false, true}) {
      SCOPED_TRACE(std::to_string(at.x) + " " + std::to_string(at.y) + (is_box ? " box" : " circle"));
      World w;
      LogCapture log(w.engine.log());
      GameObject& other = w.add("other", circle(0.5f));
      GameObject& broken = w.add("Laser1", is_box ? box(1, 1) : circle(0.5f), at);
      w.frames(3);
      broken.set_position(at);  // still broken a few steps on, and a second of its kind is too
      w.add("Laser1", box(1, 1), at);
      w.frames(3);
      // Six steps, a repeated set_position() and a second object of the same name still make one
      // warning.
      EXPECT_EQ(log.count_at_least(LogLevel::warning), 1);
      ASSERT_FALSE(log.entries().empty());
      EXPECT_EQ(log.entries().front().message.rfind(
                    "physics: \"Laser1\" has a transform that is not finite or is out of the world (position ", 0),
                0u)
          << log.entries().front().message;
      EXPECT_TRUE(World::events(other).empty());
      std::vector<Collider*> found;
      // Here the probe's own centre is broken: it must find nothing, though other is a sound
      // shape.
      w.engine.physics().overlap_circle({nan, 0}, 1.0f, found);
      EXPECT_TRUE(found.empty());
      // Back in the world, it touches again.
      broken.set_position({0.2f, 0, 0});
      // The second Laser1 stays broken, so the one begin comes from the first, which was left out
      // while broken but not lost.
      w.frames(1);
      EXPECT_EQ(World::events(other), Events{"collision_begin Laser1"});
    }
  }
}

}  // namespace
}  // namespace engine
