// Scenes: loading replaces the scene at the end of the frame, asynchronous loads report real
// progress while the old scene keeps running, class-level state outlives scenes, and quitting.

#include <gtest/gtest.h>

#include "engine/core/engine.h"

namespace {
using engine::Engine;

// Static counters shared by all probes. They outlive the engine as well as its scenes, so each
// test has to start by zeroing them.
struct Census {
  static inline int alive = 0;      // class-level: survives every scene change
  static inline int destroyed = 0;
  static inline int started = 0;
};

class SceneProbe : public engine::Behaviour {
 public:
  std::string label;
  static void describe(engine::Describe<SceneProbe>& d) { d.field("label", &SceneProbe::label); }
  // Counted on enabling but taken off on destruction, so the number balances only while a probe is
  // enabled once in its life.
  void on_enable() override { ++Census::alive; }
  void start() override { ++Census::started; }
  void on_destroy() override {
    --Census::alive;
    ++Census::destroyed;
  }
};

class Quitter : public engine::Behaviour {
 public:
  int frames = 0;
  void update() override {
    // The count goes up before the comparison, so quit is asked for during the fifth update and,
    // because of the equality, only once.
    if (++frames == 5) engine().quit();
  }
};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GoogleTest builds a new fixture for each test, but statics keep the previous test's values
    // within one process.
    Census::alive = Census::destroyed = Census::started = 0;
    // Behaviour names are looked up while text is parsed, so both types must be registered before
    // the templates and scenes below are loaded.
    e.registry().add<SceneProbe>("SceneProbe");
    e.registry().add<Quitter>("Quitter");
    e.templates().load_templates_text(R"(
[Probe.SceneProbe]
label = "from template"
)",
                                      "probe.toml", e.registry());
    e.templates().load_scene_text(R"(
[[object]]
template = "Probe"
name = "first"
)",
                                  "scenes/First.toml", e.registry());
    e.templates().load_scene_text(R"(
[[object]]
template = "Probe"
name = "second-a"
[[object]]
template = "Probe"
name = "second-b"
[object.SceneProbe]
label = "overridden"
)",
                                  "scenes/Second.toml", e.registry());
    // Links the template names in the scenes to the loaded templates; building a scene needs those
    // links.
    e.templates().resolve();
    e.build_scene(*e.templates().find_scene("First"));
    // Lets "first" go through a whole frame, so every test begins with a scene that is already
    // running.
    e.frame(1.0 / 60);
  }
  Engine e;
};

TEST_F(SceneTest, LoadReplacesTheSceneAtTheEndOfTheFrame) {
  ASSERT_EQ(e.scene_name(), "First");
  EXPECT_EQ(Census::alive, 1);
  e.load_scene("Second");
  // Until the frame ends the old scene is untouched.
  EXPECT_NE(e.find("first"), nullptr);
  e.frame(1.0 / 60);
  EXPECT_EQ(e.scene_name(), "Second");
  EXPECT_EQ(e.find("first"), nullptr);
  EXPECT_EQ(Census::destroyed, 1);
  ASSERT_NE(e.find("second-b"), nullptr);
  EXPECT_EQ(e.find("second-b")->get_component<SceneProbe>()->label, "overridden");
  EXPECT_EQ(e.find("second-a")->get_component<SceneProbe>()->label, "from template");
  // One probe before, less "first", plus the two of the new scene: 1 - 1 + 2 = 2.
  EXPECT_EQ(Census::alive, 2);  // class-level counts carried straight through the change
  // The new probes were enabled in the frame that loaded them but start in the next one, so a
  // count taken between the two frames must rise by exactly 2.
  const int started_before = Census::started;
  e.frame(1.0 / 60);
  EXPECT_EQ(Census::started, started_before + 2);
}

TEST_F(SceneTest, UnknownSceneIsRefusedAtOnce) {
  // The name is checked in the call itself, with no frame run, so the caller gets the error and
  // not the frame loop.
  EXPECT_THROW(e.load_scene("Nowhere"), std::out_of_range);
  EXPECT_THROW(e.load_scene_async("Nowhere"), std::out_of_range);
}

TEST_F(SceneTest, AsyncLoadReportsProgressWhileTheOldSceneRuns) {
  int jobs_run = 0;
  // Four jobs make the steps of progress easy to predict. They write to a local by reference, so
  // they must all have run before the test returns.
  e.add_scene_preparer([&](const engine::SceneSpec& scene, std::vector<std::function<void()>>& jobs) {
    EXPECT_EQ(scene.name, "Second");
    for (int i = 0; i < 4; ++i) jobs.push_back([&] { ++jobs_run; });
  });
  // The engine owns this object and drops it when the scenes change, so the reference is not read
  // after the last frame below.
  engine::SceneLoad& load = e.load_scene_async("Second");
  EXPECT_FLOAT_EQ(load.progress, 0.0f);
  std::vector<float> seen;
  for (int i = 0; i < 3; ++i) {
    e.frame(1.0 / 60);
    seen.push_back(load.progress);
    EXPECT_EQ(e.scene_name(), "First");
    EXPECT_NE(e.find("first"), nullptr);
  }
  // One job runs per frame: 1/4, 2/4, 3/4. These are exact in binary, so plain equality of floats
  // holds.
  EXPECT_EQ(seen, (std::vector<float>{0.25f, 0.5f, 0.75f}));
  // The fourth frame runs the last job and also changes the scene; no extra frame is needed
  // between the two.
  e.frame(1.0 / 60);
  EXPECT_EQ(jobs_run, 4);
  EXPECT_EQ(e.scene_name(), "Second");
  EXPECT_EQ(e.scene_load(), nullptr);  // finished loads are dropped with the old scene
}

TEST_F(SceneTest, AsyncLoadWaitsForActivation) {
  engine::SceneLoad& load = e.load_scene_async("Second");
  // No preparer is added here, so there is no work to wait for: progress reaches 1 while done
  // stays false, and only this flag holds the old scene in place.
  load.allow_activation = false;
  e.run_frames(5, 1.0 / 60);
  EXPECT_EQ(e.scene_name(), "First");
  EXPECT_FLOAT_EQ(load.progress, 1.0f);
  EXPECT_FALSE(load.done);
  load.allow_activation = true;
  e.frame(1.0 / 60);
  EXPECT_EQ(e.scene_name(), "Second");
}

TEST_F(SceneTest, QuitStopsTheRun) {
  e.create_object("quitter").add_component<Quitter>();
  e.run_frames(100, 1.0 / 60);
  EXPECT_TRUE(e.quit_requested());
  // If quitting did not end the run, the remaining frames would still update the object and the
  // count would pass 5.
  EXPECT_EQ(e.find("quitter")->get_component<Quitter>()->frames, 5);
}


// A scene object placed without a position or rotation stands where its template puts its root;
// what the scene file gives wins.
TEST(ScenePlacement, MissingPlacementComesFromTheTemplate) {
  Engine e;
  e.templates().load_templates_text(R"(
[Post]
position = [0, 5, -10]
rotation = [0, 0, 30]
)",
                                    "post.toml", e.registry());
  e.templates().load_scene_text(R"(
[[object]]
template = "Post"
name = "as-made"
[[object]]
template = "Post"
name = "moved"
position = [1, 2, 3]
)",
                                "scenes/Posts.toml", e.registry());
  e.templates().resolve();
  e.build_scene(*e.templates().find_scene("Posts"));
  const engine::GameObject* as_made = e.find("as-made");
  const engine::GameObject* moved = e.find("moved");
  ASSERT_TRUE(as_made && moved);
  EXPECT_EQ(as_made->position(), engine::vec3(0, 5, -10));
  // The angle is read back from a stored rotation, so it is compared within a small tolerance, in
  // degrees.
  EXPECT_NEAR(as_made->euler_angles().z, 30.0f, 1e-3f);
  EXPECT_EQ(moved->position(), engine::vec3(1, 2, 3));
  // Position and rotation fall back separately: writing one in the scene does not reset the other.
  EXPECT_NEAR(moved->euler_angles().z, 30.0f, 1e-3f);
}
}  // namespace
