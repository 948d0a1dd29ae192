// Particle emitters: the flow follows `rate` as it changes, bursts come on top of it, every
// particle lives its lifetime and no longer, the count never passes max_particles, and particles
// stay where they were let go in the world while the emitter moves on.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/particles.h"

namespace engine {
namespace {

constexpr double kStep = 1.0 / 60.0;

class ParticlesTest : public ::testing::Test {
 protected:
  Engine e;
  GameObject* obj = nullptr;
  ParticleEmitter* em = nullptr;

  void SetUp() override {
    obj = &e.create_object("emitter");
    em = &obj->add_component<ParticleEmitter>();
    em->lifetime = 100.0f;
    em->lifetime_jitter = 0.0f;
    em->max_particles = 10000;
    e.run_frames(1, kStep);  // started; the first frame has no time in it
  }
  size_t count() const { return em->particles().size(); }
};

TEST_F(ParticlesTest, TheFlowFollowsTheRateAsItChanges) {
  em->rate = 10.0f;
  e.run_seconds(2.0, kStep);
  EXPECT_NEAR(static_cast<double>(count()), 20.0, 1.0);
  em->rate = 0.0f;  // stops the flow; live particles go on
  e.run_seconds(1.0, kStep);
  EXPECT_NEAR(static_cast<double>(count()), 20.0, 1.0);
  em->rate = 60.0f;
  e.run_seconds(1.0, kStep);
  EXPECT_NEAR(static_cast<double>(count()), 80.0, 2.0);
  em->emitting = false;
  e.run_seconds(1.0, kStep);
  EXPECT_NEAR(static_cast<double>(count()), 80.0, 2.0);
}

TEST_F(ParticlesTest, BurstsComeAtStartAndOnRequest) {
  auto& other = e.create_object("burst").add_component<ParticleEmitter>();
  other.rate = 0.0f;
  other.burst = 12;
  e.run_frames(1, kStep);
  EXPECT_EQ(other.particles().size(), 12u);
  other.emit(5);
  EXPECT_EQ(other.particles().size(), 17u);
  other.max_particles = 20;
  other.emit(50);
  EXPECT_EQ(other.particles().size(), 20u) << "a burst stops at the cap";
  em->max_particles = 30;
  em->rate = 600.0f;
  e.run_seconds(1.0, kStep);
  EXPECT_EQ(count(), 30u) << "so does the flow";
}

TEST_F(ParticlesTest, EachParticleLivesItsLifetime) {
  em->rate = 0.0f;
  em->lifetime = 0.5f;
  em->emit(4);
  e.run_seconds(0.45, kStep);
  EXPECT_EQ(count(), 4u);
  e.run_seconds(0.1, kStep);
  EXPECT_EQ(count(), 0u);

  // With jitter every life stays within its bounds, and the flow holds a steady population.
  em->lifetime_jitter = 0.3f;
  em->rate = 100.0f;
  e.run_seconds(3.0, kStep);
  for (const Particle& p : em->particles()) {
    EXPECT_GE(p.life, 0.35f - 1e-4f);
    EXPECT_LE(p.life, 0.65f + 1e-4f);
    EXPECT_LT(p.age, p.life);
  }
  EXPECT_NEAR(static_cast<double>(count()), 50.0, 12.0);
}

TEST_F(ParticlesTest, ParticlesStayInTheWorldAndAMovingEmitterLeavesAnEvenTrail) {
  em->speed = 0.0f;
  em->rate = 600.0f;  // ten a frame
  for (int i = 0; i < 30; ++i) {
    obj->translate({0.5f, 0, 0}, Space::world);  // 30 units a second
    e.run_frames(1, kStep);
  }
  em->rate = 0.0f;
  float lo = 1e9f, hi = -1e9f;
  std::set<int> tenths;
  for (const Particle& p : em->particles()) {
    lo = std::min(lo, p.position.x), hi = std::max(hi, p.position.x);
    tenths.insert(static_cast<int>(p.position.x * 10.0f));
  }
  EXPECT_NEAR(lo, 0.0f, 0.1f);
  EXPECT_NEAR(hi, 15.0f, 0.1f);
  EXPECT_GT(tenths.size(), 120u) << "spread along the path, not ten on each frame's spot";
  obj->set_position({-50, 0, 0});
  e.run_frames(5, kStep);
  EXPECT_NEAR(em->particles().back().position.x, 15.0f, 0.1f) << "moving the emitter leaves them where they are";
}

// A run nobody sees works out no particle's place, but it must take the same numbers from the
// visual random stream as one that is drawn, at the same moments: other things place themselves from
// that stream (a boss's blasts), and the seeded run must stay the same run.
TEST(ParticlesUnseen, TakeTheSameRandomNumbersAsADrawnRun) {
  auto run = [](bool drawn) {
    Engine e;
    e.set_drawn(drawn);
    GameObject& o = e.create_object("emitter");
    auto& flow = o.add_component<ParticleEmitter>();
    flow.rate = 90.0f;
    flow.lifetime = 0.4f;
    flow.lifetime_jitter = 0.5f;
    flow.max_particles = 20;  // full at times, so the count decides whether a particle is drawn
    flow.burst = 15;
    std::vector<size_t> counts;
    std::vector<uint64_t> stream;
    e.run_frames(1, kStep);
    for (int i = 0; i < 90; ++i) {
      if (i == 30) flow.emit(8);
      if (i == 50) flow.emitting = false;
      if (i == 60) flow.emitting = true;
      e.run_frames(1, kStep);
      counts.push_back(flow.count());
      // What the next draw would be tells the stream's place without disturbing this run's.
      Random copy = e.visual_random();
      stream.push_back(copy.next_u64());
    }
    return std::make_pair(counts, stream);
  };
  const auto drawn = run(true), unseen = run(false);
  EXPECT_EQ(drawn.first, unseen.first);
  EXPECT_EQ(drawn.second, unseen.second);
  EXPECT_EQ(*std::max_element(drawn.first.begin(), drawn.first.end()), 20u) << "the cap was reached";
}

}  // namespace
}  // namespace engine
