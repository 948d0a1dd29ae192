// Frame-loop benchmarks: our engine beside a bare Box2D world doing the same motion and contacts.
//
//   Frame/N        N objects, each with a circle trigger and a frame hook that moves it
//   Box2DBare/N    the same N circles as sensors on dynamic bodies moved with SetTransform, with a
//                  contact listener counting begin/end: the least a b2World can do for the same job
//   EmptyFrame     a frame with nothing in it
//   Schedule10k    scheduling 10,000 calls and running them all in one pass
//
// Counters: allocs/frame is the number of heap allocations per steady frame (nothing created or
// destroyed); lookups/frame the lookups by name (tags, methods, templates, names) per steady frame;
// contacts/frame the begin+end events found.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "engine/core/engine.h"
#include "engine/core/lookups.h"

#include "tests/helpers/alloc_counter.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

// Where object i is at time t: a slow orbit around its own home in a 90 x 50 field, so that
// neighbours drift into and out of each other every second or so.
engine::vec2 path(int i, float t) {
  const float hx = static_cast<float>((i * 37) % 90) - 45.0f;
  const float hy = static_cast<float>((i * 53) % 50) - 25.0f;
  const float phase = static_cast<float>(i) * 0.7f;
  return {hx + 2.0f * std::cos(t * 1.3f + phase), hy + 2.0f * std::sin(t * 0.9f + phase)};
}

class Orbiter : public engine::Behaviour {
 public:
  int index = 0;
  int touches = 0;
  void update() override {
    const engine::vec2 p = path(index, static_cast<float>(time().time()));
    object().set_position({p.x, p.y, 0.0f});
  }
  void on_trigger_begin(const engine::Contact&) override { ++touches; }
  void on_trigger_end(const engine::Contact&) override { --touches; }
};

class Counter : public engine::Behaviour {
 public:
  int runs = 0;
  void Tick() { ++runs; }
  static void describe(engine::Describe<Counter>& d) { d.method("Tick", &Counter::Tick); }
};

void Frame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  engine::Engine e;
  for (int i = 0; i < n; ++i) {
    engine::GameObject& o = e.create_object();
    o.add_collider({engine::ShapeKind::circle, 0.5f, {1, 1}, {0, 0}, 0, {}, true});
    o.add_component<Orbiter>().index = i;
    const engine::vec2 p = path(i, 0);
    o.set_position({p.x, p.y, 0});
  }
  // Warm up: start hooks, proxies, pair table and event buffers reach their working size.
  for (int i = 0; i < 240; ++i) e.frame(kStep);
  uint64_t contacts = 0, frames = 0;
  alloc_counter::counting = true;
  const long allocs_before = alloc_counter::allocations.load();
  const uint64_t lookups_before = engine::name_lookup_count;
  for (auto _ : state) {
    e.frame(kStep);
    contacts += e.physics().events().size();
    ++frames;
  }
  state.counters["allocs/frame"] = static_cast<double>(alloc_counter::allocations.load() - allocs_before) / static_cast<double>(frames);
  state.counters["contacts/frame"] = static_cast<double>(contacts) / static_cast<double>(frames);
  state.counters["lookups/frame"] =
      static_cast<double>(engine::name_lookup_count - lookups_before) / static_cast<double>(frames);
  state.counters["pairs"] = static_cast<double>(e.physics().pair_count());
}
BENCHMARK(Frame)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

struct Listener : b2ContactListener {
  uint64_t events = 0;
  void BeginContact(b2Contact*) override { ++events; }
  void EndContact(b2Contact*) override { ++events; }
};

void Box2DBare(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  b2World world(b2Vec2(0, 0));
  world.SetAllowSleeping(false);
  Listener listener;
  world.SetContactListener(&listener);
  std::vector<b2Body*> bodies;
  b2CircleShape circle;
  circle.m_radius = 0.5f;
  for (int i = 0; i < n; ++i) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.gravityScale = 0;
    const engine::vec2 p = path(i, 0);
    def.position.Set(p.x, p.y);
    b2Body* b = world.CreateBody(&def);
    b2FixtureDef fd;
    fd.shape = &circle;
    fd.isSensor = true;
    b->CreateFixture(&fd);
    bodies.push_back(b);
  }
  float t = 0;
  auto step = [&] {
    t += kStep;
    for (int i = 0; i < n; ++i) {
      const engine::vec2 p = path(i, t);
      bodies[static_cast<size_t>(i)]->SetTransform(b2Vec2(p.x, p.y), 0);
    }
    world.Step(kStep, 8, 3);
  };
  for (int i = 0; i < 240; ++i) step();
  const uint64_t before = listener.events;
  uint64_t frames = 0;
  for (auto _ : state) {
    step();
    ++frames;
  }
  state.counters["contacts/frame"] = static_cast<double>(listener.events - before) / static_cast<double>(frames);
}
BENCHMARK(Box2DBare)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

void EmptyFrame(benchmark::State& state) {
  engine::Engine e;
  for (int i = 0; i < 10; ++i) e.frame(kStep);
  alloc_counter::counting = true;
  const long allocs_before = alloc_counter::allocations.load();
  uint64_t frames = 0;
  for (auto _ : state) {
    e.frame(kStep);
    ++frames;
  }
  state.counters["allocs/frame"] = static_cast<double>(alloc_counter::allocations.load() - allocs_before) / static_cast<double>(frames);
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kMicrosecond);

void Schedule10k(benchmark::State& state) {
  engine::Engine e;
  engine::GameObject& o = e.create_object();
  auto& c = o.add_component<Counter>();
  e.frame(kStep);
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) c.schedule("Tick", 0.0);
    e.frame(kStep);
  }
  if (c.runs == 0) state.SkipWithError("no call ran");
  state.counters["calls/s"] = benchmark::Counter(10000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(Schedule10k)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
