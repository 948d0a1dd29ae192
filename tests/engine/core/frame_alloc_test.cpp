// A frame of a scene that has settled must not touch the heap: at 60 frames a second the allocator
// is the first thing to show up as a hitch. The global operator new here only forwards to malloc and
// counts while a test asks it to, so the rest of the suite runs exactly as before. Under the address
// sanitizer the sanitizer's own operator new stays in charge and this test is skipped.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/engine.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZONEFALL_COUNT_ALLOCATIONS 0
#else
#define ZONEFALL_COUNT_ALLOCATIONS 1
#endif

#if ZONEFALL_COUNT_ALLOCATIONS
#include "helpers/alloc_counter.h"
#endif

namespace engine {
namespace {

// Moves to and fro through its neighbours, so contacts begin and end all the time.
class Shuttle : public Behaviour {
 public:
  float speed = 3.0f;
  int ticks = 0;
  int hits = 0;
  static void describe(Describe<Shuttle>& d) { d.method("Tick", &Shuttle::Tick); }
  void start() override { schedule_repeating("Tick", 0.0, 0.25); }
  void update() override {
    object().translate(vec3(speed * time().delta(), 0, 0), Space::world);
    if (std::abs(object().position().x) > 4) speed = -speed;
  }
  void fixed_update() override { object().rotate({0, 0, 90 * time().delta()}); }
  void late_update() override {}
  void on_trigger_begin(const Contact&) override { ++hits; }
  void on_collision_end(const Contact&) override { ++hits; }
  void Tick() { ++ticks; }
};

TEST(EngineSteadyFrame, AllocatesNothing) {
#if !ZONEFALL_COUNT_ALLOCATIONS
  GTEST_SKIP() << "the sanitizer owns operator new";
#else
  Engine engine;
  std::vector<Shuttle*> shuttles;
  for (int i = 0; i < 40; ++i) {
    GameObject& o = engine.create_object("shuttle");
    o.set_position({static_cast<float>(i % 8) - 4.0f, static_cast<float>(i / 8), 0});
    ColliderDesc d;
    d.shape = i % 2 ? ShapeKind::box : ShapeKind::circle;
    d.trigger = i % 3 == 0;
    o.add_collider(d);
    if (i % 4 == 0) {
      RigidBody& body = o.add_rigid_body();
      body.angular_velocity = {0, 30, 0};
      body.velocity = {0, 0.01f, 0};
    }
    o.set_tag(i % 2 ? "Stone" : "Rock");
    Shuttle& s = o.add_component<Shuttle>();
    s.speed = 1.0f + static_cast<float>(i % 5);
    shuttles.push_back(&s);
  }
  std::vector<GameObject*> found;
  std::vector<Collider*> near;
  const auto frame = [&] {
    engine.frame(1.0 / 60.0);
    engine.find_all_with_tag(Tag::of("Rock"), found);
    engine.physics().overlap_circle({0, 1}, 2, near);
  };
  for (int i = 0; i < 600; ++i) frame();  // every list and pool has grown to the scene's size

  alloc_counter::allocations = 0;
  alloc_counter::counting = true;
  for (int i = 0; i < 600; ++i) frame();
  alloc_counter::counting = false;

  EXPECT_EQ(alloc_counter::allocations.load(), 0);
  int ticks = 0, hits = 0;
  for (const Shuttle* s : shuttles) {
    ticks += s->ticks;
    hits += s->hits;
  }
  EXPECT_GT(ticks, 40 * 40) << "the scene did not run";
  EXPECT_GT(hits, 100) << "no contacts came and went";
#endif
}

}  // namespace
}  // namespace engine
