// Behaviours that only change the look: a pulse breathes about its object's own scale and leaves it
// at that scale when hidden; an effect appears where an object was switched off by itself, never
// when its parent goes, when it is removed, or when the behaviour itself is turned off; a kindled
// object grows into its own size and cannot be touched until it has.

#include "engine/render/looks.h"

#include <gtest/gtest.h>

#include "engine/core/behaviour_type.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/platform/engine_behaviours.h"

namespace engine {
namespace {

constexpr double kStep = 1.0 / 60.0;

constexpr const char* kTemplates = R"(
[Bubble]
[Bubble.parts.edge]
[Bubble.parts.edge.SpawnOnHide]
effect = "Burst"
lifetime = 0.5
[Burst]
tag = "Particle"
[Flare]
colliders = [{ circle = 1.0, trigger = true }]
scale = 2.0
[Flare.parts.tail]
position = [0, -2, 0]
colliders = [{ circle = 0.5, trigger = true }]
[Flare.Kindle]
delay = 1.0
start_scale = 0.25
[Probe]
colliders = [{ circle = 0.5, trigger = true }]
[Probe.Touches]
)";

// Counts what touches its object.
class Touches : public Behaviour {
 public:
  int count = 0;
  static void describe(Describe<Touches>&) {}
  void on_trigger_begin(const Contact&) override { ++count; }
};

class LooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    register_engine_behaviours(e.registry());
    e.registry().add<Touches>("Touches");
    e.templates().load_templates_text(kTemplates, "looks_test.toml", e.registry());
    e.templates().resolve();
  }
  int bursts() {
    int n = 0;
    for (const GameObject* o : e.objects())
      if (o->tag().name() == "Particle" && !o->destroy_pending()) ++n;
    return n;
  }
  Engine e;
};

TEST_F(LooksTest, APulseBreathesAboutItsOwnScaleAndRestsAtItWhenHidden) {
  GameObject& o = e.create_object("glow");
  o.set_local_scale({2, 2, 2});
  auto& pulse = o.add_component<Pulse>();
  pulse.amount = 0.1f;
  pulse.period = 0.5f;
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 60; ++i) {
    e.run_frames(1, kStep);
    lo = std::min(lo, o.local_scale().x);
    hi = std::max(hi, o.local_scale().x);
    EXPECT_FLOAT_EQ(o.local_scale().y, o.local_scale().x);
  }
  EXPECT_NEAR(lo, 1.8f, 0.02f);
  EXPECT_NEAR(hi, 2.2f, 0.02f);
  o.set_active(false);
  EXPECT_FLOAT_EQ(o.local_scale().x, 2.0f);
}

TEST_F(LooksTest, AnEffectAppearsOnlyWhenTheObjectItselfIsSwitchedOff) {
  GameObject& bubble = e.instantiate("Bubble", {3, 4, 0});
  GameObject& edge = *bubble.find_child("edge");
  e.run_frames(1, kStep);

  bubble.set_active(false);  // the ship lost: its shield goes with it, no burst
  e.run_frames(1, kStep);
  EXPECT_EQ(bursts(), 0);
  bubble.set_active(true);
  e.run_frames(1, kStep);

  edge.get_component<SpawnOnHide>()->set_enabled(false);
  e.run_frames(1, kStep);
  EXPECT_EQ(bursts(), 0);
  edge.get_component<SpawnOnHide>()->set_enabled(true);

  edge.set_active(false);  // the shield runs out
  e.run_frames(1, kStep);
  ASSERT_EQ(bursts(), 1);
  for (const GameObject* o : e.objects()) {
    if (o->tag().name() == "Particle") {
      EXPECT_FLOAT_EQ(o->position().x, 3.0f);
    }
  }
  e.run_seconds(0.6, kStep);
  EXPECT_EQ(bursts(), 0) << "removed after its lifetime";

  edge.set_active(true);
  e.run_frames(1, kStep);
  e.destroy(bubble);
  e.run_frames(2, kStep);
  EXPECT_EQ(bursts(), 0) << "removal is not a switch";
}

TEST_F(LooksTest, AKindledObjectGrowsIntoItsSizeAndCannotBeTouchedUntilThen) {
  GameObject& probe = e.instantiate("Probe", {0.5f, 0, 0});
  GameObject& flare = e.instantiate("Flare", {0, 0, 0});
  const GameObject& tail = *flare.find_child("tail");
  auto* touches = probe.get_component<Touches>();
  e.run_frames(1, kStep);
  EXPECT_NEAR(flare.local_scale().x, 0.5f, 0.05f) << "a quarter of its own size as it appears";
  EXPECT_FALSE(flare.colliders()[0]->enabled());
  EXPECT_FALSE(tail.colliders()[0]->enabled()) << "its parts sleep too";
  float last = flare.local_scale().x;
  while (e.time().time() < 0.95) {
    e.run_frames(1, kStep);
    EXPECT_GE(flare.local_scale().x, last) << "it only grows";
    last = flare.local_scale().x;
  }
  EXPECT_EQ(touches->count, 0) << "nothing touches it while it kindles";
  e.run_seconds(0.1, kStep);
  EXPECT_FLOAT_EQ(flare.local_scale().x, 2.0f);
  EXPECT_TRUE(flare.colliders()[0]->enabled());
  EXPECT_TRUE(tail.colliders()[0]->enabled());
  e.run_frames(1, kStep);
  EXPECT_EQ(touches->count, 1) << "whole, it is there to be touched";
  EXPECT_FALSE(flare.get_component<Kindle>()->enabled()) << "done, it leaves the object alone";
}

}  // namespace
}  // namespace engine
