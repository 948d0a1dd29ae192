/*
 * Drives real engines frame by frame and checks the order of hooks, scheduled calls, physics steps
 * and removals, and also time, lookup, transforms and focus news. Many tests attach an Actor,
 * whose hooks append lines to one shared trace that is then compared with the expected run.
 * Actions stored on an Actor run from inside its hooks, which is how a test creates, destroys or
 * schedules things in the middle of a frame. Frames are run by hand with a given step, so an
 * expected count or time can be worked out from the frame number.
 */
#include "engine/core/engine.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "helpers/math_asserts.h"

namespace engine {
namespace {

// The first frame adds no time, so frame n stands at n / 60 s: frame 30 at 0.5 s, frame 120 at 2
// s. Many of the numbers below come from this.
constexpr double kStep = 1.0 / 60.0;

// Every hook and call lands here as "object:what", with "frame N" from the input hook between
// frames, so a test can compare the whole order of a run.
std::vector<std::string>& trace() {
  // The list belongs to the process, not to an engine, so hooks that run while an engine is torn
  // down can still write to it. SetUp clears what such a teardown left behind.
  static std::vector<std::string> t;
  return t;
}

std::vector<std::string> trace_of(std::string_view object) {
  std::vector<std::string> out;
  for (const std::string& line : trace()) {
    // The character after the name must be a colon, so asking for "a" does not return the lines of
    // an object called "ab". The size is checked before that character is read.
    if (line.starts_with(object) && line.size() > object.size() && line[object.size()] == ':') out.push_back(line);
  }
  return out;
}

// Only the scheduled calls ("a:Ping"), of one object or of all.
std::vector<std::string> calls_of(std::string_view object = {}) {
  std::vector<std::string> out;
  for (const std::string& line : trace()) {
    const bool call = line.ends_with(":Ping") || line.ends_with(":Pong") || line.ends_with(":Tick");
    // Here a prefix is enough: "a" would also select "ab:Ping". The default empty name is a prefix
    // of every line and so selects the calls of all objects.
    if (call && line.starts_with(object)) out.push_back(line);
  }
  return out;
}

// Records what the engine does to it. A hook that has an action writes its counter and its trace
// line first and runs the action afterwards, so whatever the action causes appears in the trace
// behind the hook that caused it.
class Actor : public Behaviour {
 public:
  int value = 0;
  // -1 means the hook has not run yet, which 0 could not show because value itself starts at 0.
  int value_at_enable = -1;
  int value_at_start = -1;
  Tag tag_at_start;
  int starts = 0, updates = 0, fixed_updates = 0, enables = 0, disables = 0;
  std::vector<double> tick_times;
  // Frame number of each scheduled call in the order they ran, whichever method it was, so Tick is
  // counted here as well as in tick_times.
  std::vector<uint64_t> call_frames;
  // Per-test actions. Disable and destroy hooks also run when the engine is torn down after the test
  // body, so their actions must not capture the body's locals.
  std::function<void(Actor&)> on_update_do, on_fixed_do, on_late_do, on_disable_do, on_destroy_do;
  std::function<void(Actor&, std::string_view)> on_call_do;

  static void describe(Describe<Actor>& d) {
    // Scheduling goes by these names. A name that is not listed makes schedule, cancel and
    // is_scheduled throw.
    d.method("Ping", &Actor::Ping);
    d.method("Pong", &Actor::Pong);
    d.method("Tick", &Actor::Tick);
  }

  void start() override {
    ++starts;
    // Copied at this moment because a test wants to know what was in place when start ran, not
    // what the fields hold after the run.
    value_at_start = value;
    tag_at_start = object().tag();
    note("start");
  }
  void update() override {
    ++updates;
    note("update");
    if (on_update_do) on_update_do(*this);
  }
  void fixed_update() override {
    ++fixed_updates;
    note("fixed");
    if (on_fixed_do) on_fixed_do(*this);
  }
  void late_update() override {
    note("late");
    if (on_late_do) on_late_do(*this);
  }
  void on_gui() override { note("gui"); }
  void on_enable() override {
    ++enables;
    value_at_enable = value;
    note("enable");
  }
  void on_disable() override {
    ++disables;
    note("disable");
    if (on_disable_do) on_disable_do(*this);
  }
  void on_destroy() override {
    note("destroy");
    if (on_destroy_do) on_destroy_do(*this);
  }
  void on_collision_begin(const Contact& c) override {
    // A contact whose other is null is written as "-", so the name is read only when there is an
    // object to ask.
    note("collision_begin " + (c.other ? c.other->name() : std::string("-")));
  }

  void Ping() { called("Ping"); }
  void Pong() { called("Pong"); }
  void Tick() {
    tick_times.push_back(time().time());
    called("Tick");
  }

 private:
  // Reads the object's name, so the object must still be reachable from its behaviour during
  // on_disable and on_destroy.
  void note(std::string_view what) { trace().push_back(object().name() + ":" + std::string(what)); }
  void called(std::string_view method) {
    call_frames.push_back(time().frame_count());
    note(method);
    // Comes after the call has been recorded. An action that tests tick_times.size() == 3
    // therefore acts inside the third Tick, not after it.
    if (on_call_do) on_call_do(*this, method);
  }
};

// Only its exact class counts for find_object_of_type.
class SpecialActor : public Actor {};

// Has no hooks and exposes no methods. It serves as a second component type for lookups and as a
// class on which scheduling "Ping" must throw.
class Marker : public Behaviour {};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    trace().clear();
    // Runs ahead of the frame's physics steps and hooks, so each marker opens its frame in the
    // trace. Engines that a test makes for itself have no such marker.
    engine.poll_input = [](Engine& e) { trace().push_back("frame " + std::to_string(e.time().frame_count())); };
  }

  Actor& make(const std::string& name, GameObject* parent = nullptr) {
    return engine.create_object(name, parent).add_component<Actor>();
  }
  // A template whose Actor gets `value` as a template field would set it.
  const Template& actor_template(const std::string& name, int value) {
    Template& t = templates.emplace_back();
    t.name = name;
    BehaviourSpec actor;
    actor.type = &BehaviourType::of<Actor>();
    // The setter is stored and runs later, when the template is instantiated, so it holds its own
    // copy of value. The cast relies on the type set just above being Actor.
    actor.fields.push_back([value](Behaviour& b, const InstanceContext&) { static_cast<Actor&>(b).value = value; });
    t.root.behaviours.push_back(std::move(actor));
    return t;
  }
  void frames(int n, double step = kStep) { engine.run_frames(n, step); }

  // Members are destroyed in reverse order of declaration, so this has to stand above engine. A
  // deque is used because adding at its end does not move earlier elements, so references returned
  // by actor_template stay valid as more templates are made.
  std::deque<Template> templates;  // outlive the engine's objects
  Engine engine;
};

using testing_support::near;

// Transforms compose several rotations, so they are held to a slightly looser tolerance.
::testing::AssertionResult same_rotation(const quat& got, const quat& want) {
  return testing_support::same_rotation(got, want, 1e-5f);
}

// --- frame order and time --------------------------------------------------------------------

TEST_F(EngineTest, FrameRunsEveryStepInOrder) {
  Actor& a = make("a");
  Actor& b = make("b");
  a.object().add_collider({});
  b.object().add_collider({});  // both at the origin: they touch at the first physics step
  // Ping is due at 0 and runs in frame 0. Pong is due at one step, which the clock first reaches
  // in frame 1.
  a.schedule("Ping", 0.0);
  a.schedule("Pong", kStep);
  // The request comes in the late pass of frame 1, before b has had its turn there. b still gets
  // its late hook, is then disabled and destroyed before drawing, and so misses the gui pass.
  a.on_late_do = [this](Actor& self) {
    if (self.time().frame_count() == 1) engine.destroy(*engine.find("b"));
  };
  // With this hook set, the gui lines come from the run_gui_pass call inside it, which is why they
  // follow "draw". Without a draw hook the engine is expected to run the pass as well, as a later
  // test relies on.
  engine.draw = [](Engine& e) {
    trace().push_back("draw");
    e.run_gui_pass();
  };

  frames(2);

  const std::vector<std::string> want = {"a:enable", "b:enable",
                                         // The first frame has no time, so no physics step.
                                         "frame 0", "a:start", "b:start", "a:update", "b:update", "a:Ping", "a:late",
                                         "b:late", "draw", "a:gui", "b:gui", "frame 1", "a:fixed", "b:fixed",
                                         "a:collision_begin b", "b:collision_begin a", "a:update", "b:update", "a:Pong",
                                         "a:late", "b:late", "b:disable", "b:destroy", "draw", "a:gui"};
  EXPECT_EQ(trace(), want);
}

TEST_F(EngineTest, FrameDeltaStartsAtZeroIsCappedAndScaled) {
  const Time& t = engine.time();
  // The first frame spends no time whatever step it is given, so even half a second leaves the
  // clock and both deltas at 0.
  engine.frame(0.5);
  EXPECT_EQ(t.time(), 0.0);
  EXPECT_EQ(t.delta(), 0.0f);
  EXPECT_EQ(t.unscaled_delta(), 0.0f);

  engine.frame(0.5);
  // The step of 0.5 s is cut to 0.1 s, which keeps one long stall from moving the game far in a
  // single frame.
  EXPECT_FLOAT_EQ(t.delta(), 0.1f);
  EXPECT_DOUBLE_EQ(t.time(), 0.1);

  engine.time().set_time_scale(0.5f);
  engine.frame(0.05);
  // 0.05 s at half speed is 0.025 s of game time, and 0.1 + 0.025 gives the 0.125 below. The
  // unscaled delta is not touched by the scale.
  EXPECT_FLOAT_EQ(t.delta(), 0.025f);
  EXPECT_FLOAT_EQ(t.unscaled_delta(), 0.05f);
  EXPECT_DOUBLE_EQ(t.time(), 0.125);
  // Hooks in the first frame see 0, so after three frames the count reads 3. It is the number the
  // next frame will carry.
  EXPECT_EQ(t.frame_count(), 3u);

  // A negative scale becomes 0, so game time can stand still but not run backwards.
  engine.time().set_time_scale(-1.0f);
  EXPECT_EQ(t.time_scale(), 0.0f);
}

// A pause in the middle must leave the run exactly where an unpaused run of the same game time is.
TEST_F(EngineTest, TimeScaleZeroFreezesCallsPhysicsAndMotion) {
  struct Run {
    Engine e;
    Actor* actor = nullptr;
    explicit Run() {
      GameObject& o = e.create_object("mover");
      actor = &o.add_component<Actor>();
      actor->on_update_do = [](Actor& self) {
        // The hook moves the object along y and the rigid body moves it along x, so the final
        // position shows a drift in either the frame time or the physics steps.
        self.object().translate(vec3(0, 1, 0) * self.time().delta(), Space::world);
      };
      o.add_rigid_body().velocity = vec3(1, 0, 0);
      actor->schedule_repeating("Tick", 0.1, 0.1);
    }
    vec3 position() const { return actor->object().position(); }
  };
  Run paused, steady;

  paused.e.run_frames(30, kStep);
  const vec3 before = paused.position();
  const size_t ticks = paused.actor->tick_times.size();
  const int fixed = paused.actor->fixed_updates;
  const double time = paused.e.time().time();

  paused.e.time().set_time_scale(0.0f);
  for (int i = 0; i < 30; ++i) {
    paused.e.frame(kStep);
    EXPECT_EQ(paused.e.time().delta(), 0.0f);
    EXPECT_FLOAT_EQ(paused.e.time().unscaled_delta(), static_cast<float>(kStep));
  }
  EXPECT_EQ(paused.e.time().time(), time);
  // Compared exactly on purpose: with a delta of 0 nothing may be added, not even a rounding
  // error.
  EXPECT_EQ(paused.position(), before);
  EXPECT_EQ(paused.actor->tick_times.size(), ticks);
  EXPECT_EQ(paused.actor->fixed_updates, fixed);
  EXPECT_EQ(paused.actor->updates, 60);  // frame hooks still run, with no time to spend

  paused.e.time().set_time_scale(1.0f);
  paused.e.run_frames(30, kStep);
  // The paused run has 30 + 30 frames at full speed, the steady one 60. Both spend 59 steps of
  // time, since the first frame of each has none, so the 30 frozen frames must leave no trace in
  // the clock, the ticks or the physics count.
  steady.e.run_frames(60, kStep);

  EXPECT_DOUBLE_EQ(paused.e.time().time(), steady.e.time().time());
  EXPECT_EQ(paused.actor->tick_times, steady.actor->tick_times);
  EXPECT_EQ(paused.actor->fixed_updates, steady.actor->fixed_updates);
  EXPECT_TRUE(near(paused.position(), steady.position(), 1e-5f));
}

// --- scheduled calls ---------------------------------------------------------------------------

TEST_F(EngineTest, CallsDueTogetherRunInSchedulingOrder) {
  Actor& a = make("a");
  Actor& b = make("b");
  a.schedule("Pong", 2.0);
  b.schedule("Ping", 2.0);
  a.schedule("Ping", 2.0);
  b.schedule("Tick", 1.5);
  // Due at 2 s as well, though asked for later: the clock reads 1.4999999999999996 at 1.5 s, and
  // that must not put this call ahead of those scheduled first.
  b.on_call_do = [](Actor& self, std::string_view m) {
    if (m == "Tick") self.schedule("Pong", 0.5);
  };

  engine.run_seconds(2.1, kStep);

  // Tick runs alone at 1.5 s. The other four share 2 s and keep the order in which they were asked
  // for, with b's Pong last because it was scheduled only when Tick ran.
  EXPECT_EQ(calls_of(), (std::vector<std::string>{"b:Tick", "a:Pong", "b:Ping", "a:Ping", "b:Pong"}));
  EXPECT_EQ(a.call_frames, (std::vector<uint64_t>{120, 120}));
}

TEST_F(EngineTest, CallsScheduledDuringThePassWaitForALaterFrame) {
  Actor& a = make("a");
  a.on_call_do = [](Actor& self, std::string_view m) {
    // A delay of 0 is due at once, yet must wait for the next pass. If it joined the running pass,
    // a method that reschedules itself with 0 would keep the frame from ever ending.
    if (m == "Ping") self.schedule("Pong", 0.0);
  };
  a.schedule("Ping", 0.0);
  // A call that repeats with no period runs once a frame, and must not hold back other calls.
  Actor& b = make("b");
  b.schedule_repeating("Tick", 0.0, 0.0);
  b.schedule("Ping", 0.5);
  uint64_t ping_frame = 0;
  b.on_call_do = [&ping_frame](Actor& self, std::string_view m) {
    if (m == "Ping") ping_frame = self.time().frame_count();
  };

  frames(40);

  EXPECT_EQ(a.call_frames, (std::vector<uint64_t>{0, 1}));
  // One Tick for each of the 40 frames, the first included, although the period of 0 makes the
  // call due again at once.
  EXPECT_EQ(b.tick_times.size(), 40u);
  EXPECT_EQ(ping_frame, 30u) << "the call due at 0.5 s was held back";
}

TEST_F(EngineTest, RepeatingCallsKeepTheirPeriod) {
  struct Case {
    double delay, rate, step;
  };
  // The periods fit the steps unevenly, so many due times fall between frames. With a rate of 0.1
  // and a step of 0.03 the call due at 0.1 runs at 0.12. The next is still due at 0.2 and runs at
  // 0.21, because periods count from the due time and not from when the call ran.
  const Case cases[] = {{0.25, 0.5, kStep}, {0.0, 0.1, 0.03}, {1.0, 1.0 / 3.0, 1.0 / 50.0}, {0.0, 0.05, 1.0 / 144.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("delay " + std::to_string(c.delay) + " rate " + std::to_string(c.rate) + " step " +
                 std::to_string(c.step));
    Engine e;
    Actor& a = e.create_object("a").add_component<Actor>();
    a.schedule_repeating("Tick", c.delay, c.rate);
    e.run_seconds(5.0, c.step);

    const double end = e.time().time();
    // Counts the due times the clock has passed. With a delay of 0.25 and a rate of 0.5 these are
    // 0.25, 0.75 and so on to 4.75, which makes 10. The small margin takes up the rounding
    // gathered over hundreds of added steps.
    size_t expected = 0;
    while (c.delay + static_cast<double>(expected) * c.rate <= end + 1e-6) ++expected;
    ASSERT_EQ(a.tick_times.size(), expected);
    for (size_t k = 0; k < a.tick_times.size(); ++k) {
      const double due = c.delay + static_cast<double>(k) * c.rate;
      // In the first frame at or after the due time: never early, never a frame late.
      EXPECT_GE(a.tick_times[k], due - 1e-6) << "call " << k;
      EXPECT_LT(a.tick_times[k], due + c.step - 1e-6) << "call " << k;
    }
  }
}

TEST_F(EngineTest, CancellingCalls) {
  Actor& a = make("a");
  Actor& b = make("b");
  a.schedule("Ping", 1.0);
  a.schedule("Pong", 1.0);
  a.schedule_repeating("Tick", 0.5, 0.5);
  b.schedule("Ping", 1.0);
  EXPECT_TRUE(a.is_scheduled("Ping"));

  a.cancel("Ping");
  EXPECT_FALSE(a.is_scheduled("Ping"));
  EXPECT_TRUE(a.is_scheduled("Pong"));
  EXPECT_TRUE(a.is_scheduled("Tick"));
  EXPECT_TRUE(b.is_scheduled("Ping")) << "cancelling on one behaviour touched another's";

  engine.run_seconds(1.0, kStep);
  // At 1 s the repeating call keeps the place it was given when first scheduled.
  EXPECT_EQ(calls_of(), (std::vector<std::string>{"a:Tick", "a:Pong", "a:Tick", "b:Ping"}));
  EXPECT_FALSE(a.is_scheduled("Pong")) << "a call that ran is no longer scheduled";
  EXPECT_TRUE(a.is_scheduled("Tick")) << "a repeating call stays scheduled";

  a.cancel_all();
  EXPECT_FALSE(a.is_scheduled());
  EXPECT_FALSE(a.is_scheduled("Tick"));
  engine.run_seconds(2.0, kStep);
  // Four more Ticks would have come due in these two seconds. The count stays at the two from 0.5
  // s and 1 s.
  EXPECT_EQ(a.tick_times.size(), 2u);
}

TEST_F(EngineTest, ACallThatCancelsItselfStopsRepeating) {
  struct Case {
    const char* name;
    void (*stop)(Actor&);
  };
  const Case cases[] = {
      {"cancel by name", [](Actor& a) { a.cancel("Tick"); }},
      {"cancel all", [](Actor& a) { a.cancel_all(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    Actor& a = e.create_object("a").add_component<Actor>();
    a.on_call_do = [stop = c.stop](Actor& self, std::string_view) {
      // Stops from inside the third Tick, at 0.5 s, while the scheduler is still busy with that
      // very call. If the cancel were lost when the call is put back for its next period, 13 Ticks
      // would run by 3 s.
      if (self.tick_times.size() == 3) stop(self);
    };
    a.schedule_repeating("Tick", 0.0, 0.25);
    e.run_seconds(3.0, kStep);
    EXPECT_EQ(a.tick_times.size(), 3u);
    EXPECT_FALSE(a.is_scheduled());
  }
}

TEST_F(EngineTest, CancelAndRescheduleDoesNotGrowTheQueue) {
  // A timeout pushed back every frame ("fire if nothing happened for 10 s").
  Actor& a = make("a");
  a.on_update_do = [](Actor& self) {
    self.cancel("Ping");
    self.schedule("Ping", 10.0);
  };
  frames(2000);
  EXPECT_TRUE(a.is_scheduled("Ping"));
  // Each cancelled Ping would have been due 10 s later, so a queue that dropped entries only at
  // their due time would hold about 10 * 60 = 600 of them. The limit of 100 allows some leftovers
  // but not that.
  EXPECT_LT(engine.scheduler().size(), 100u);
}

TEST_F(EngineTest, CallsRunWhileTheObjectIsInactiveOrTheBehaviourDisabled) {
  Actor& hidden = make("hidden");
  Actor& disabled = make("disabled");
  Actor& child = make("child", &engine.create_object("parent"));
  hidden.object().set_active(false);
  disabled.set_enabled(false);
  // The parent is looked up by name while it is still active, as find does not return inactive
  // objects. The child stays active itself and is switched off only through the parent.
  engine.find("parent")->set_active(false);
  for (Actor* a : {&hidden, &disabled, &child}) a->schedule_repeating("Tick", 0.1, 0.1);

  engine.run_seconds(1.0, kStep);

  for (Actor* a : {&hidden, &disabled, &child}) {
    // Due times from 0.1 s to 1.0 s make 10. The updates of 0 beside them show that the three
    // really were switched off the whole time.
    EXPECT_EQ(a->tick_times.size(), 10u) << a->object().name();
    EXPECT_EQ(a->updates, 0) << a->object().name();
  }
}

TEST_F(EngineTest, CallsDieWithTheirObject) {
  Actor& doomed = make("doomed");
  doomed.schedule_repeating("Tick", 0.0, 0.1);
  doomed.schedule("Pong", 5.0);
  make("parent");
  Actor& part = make("part", engine.find("parent"));
  part.schedule_repeating("Tick", 0.0, 0.1);
  doomed.on_update_do = [this](Actor& self) {
    if (self.time().frame_count() != 30) return;
    // Still this frame's: the rest of the frame's calls run, a new one too.
    self.schedule("Ping", 0.0);
    engine.destroy(self.object());
    engine.destroy(*engine.find("parent"));
  };

  frames(31);
  EXPECT_EQ(trace_of("doomed").back(), "doomed:destroy");
  // Frame 30 ran what was due, and the call scheduled after the destruction; then nothing more.
  const std::vector<std::string> doomed_calls = calls_of("doomed");
  // Ticks at 0, 0.1, 0.2, 0.3, 0.4 and 0.5 s make six, and the late Ping is the seventh. Pong, due
  // at 5 s, never runs. The part, removed along with its parent, has the same six Ticks and
  // nothing else.
  EXPECT_EQ(doomed_calls.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(doomed_calls.end() - 2, doomed_calls.end()),
            (std::vector<std::string>{"doomed:Tick", "doomed:Ping"}));
  EXPECT_EQ(calls_of("part").size(), 6u);

  // New behaviours may well sit where the old ones were; none of the old calls may reach them.
  trace().clear();
  for (const char* name : {"doomed", "part", "fresh"}) make(name);
  // The clock goes from 0.5 s to about 6.5 s, past the 5 s at which the old Pong was due. The
  // names are used again, so a call that reached a new behaviour would show up in the trace.
  engine.run_seconds(6.0, kStep);
  EXPECT_EQ(calls_of(), std::vector<std::string>{});
  EXPECT_EQ(engine.scheduler().size(), 0u);
}

TEST_F(EngineTest, SchedulingAMethodThatIsNotExposedThrows) {
  Actor& a = make("a");
  Marker& m = a.object().add_component<Marker>();
  // The name is checked in cancel and is_scheduled too. Answering a misspelt name with "nothing
  // scheduled" would hide the mistake from the caller.
  const std::function<void()> uses[] = {
      [&] { a.schedule("Missing", 1.0); }, [&] { a.schedule_repeating("Missing", 1.0, 1.0); },
      [&] { a.cancel("Missing"); },        [&] { (void)a.is_scheduled("Missing"); },
      [&] { m.schedule("Ping", 0.0); },  // another class's method
  };
  for (size_t i = 0; i < std::size(uses); ++i) {
    SCOPED_TRACE(i);
    try {
      uses[i]();
      ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& e) {
      // Case 4 is the Marker, which is asked for Ping. The message must contain the name that was
      // asked for, so the caller can tell which call was wrong.
      EXPECT_NE(std::string(e.what()).find(i == 4 ? "Ping" : "Missing"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(engine.scheduler().size(), 0u);
}

TEST_F(EngineTest, ACallDueAt32SecondsRunsInTheFrameStamped32) {
  LogCapture capture(engine.log());
  Actor& a = make("a");
  a.on_call_do = [](Actor& self, std::string_view) { self.log().info("due"); };
  a.on_update_do = [](Actor& self) { self.log().info("frame"); };
  // The clock is a sum of 1920 steps of 1/60 by then and need not land exactly on 32. The call
  // must run in the frame that is logged as 32.000 even if the sum falls a hair short.
  a.schedule("Ping", 32.0);

  engine.run_seconds(32.5, kStep);

  const std::vector<std::string> lines = capture.lines();
  const auto due = std::find(lines.begin(), lines.end(), "32.000 due");
  ASSERT_NE(due, lines.end());
  // Update logs "frame" before the calls of the same frame run, so the line just above must carry
  // the same stamp. The one above that belongs to the frame before, at 1919 / 60 = 31.983 s.
  EXPECT_EQ(*(due - 1), "32.000 frame") << "ran in a later frame";
  EXPECT_EQ(*(due - 2), "31.983 frame") << "ran in an earlier frame";
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "32.000 due"), 1);
}

// --- start hooks ---------------------------------------------------------------------------------

TEST_F(EngineTest, StartSeesWhatTheCreatorSetAfterInstantiating) {
  const Template& t = actor_template("Probe", 5);
  const Tag probe = Tag::of("Probe");
  std::vector<std::string> spawns;
  // The hook reads the tag and value of the new object. The expected lines show Probe and 9, which
  // the creator sets only after instantiate has returned, so the hook must fire later than that
  // and not inside instantiate.
  engine.on_spawn = [&spawns](const GameObject& o, const Template& from) {
    spawns.push_back(from.name + " " + o.tag().name() + " " + std::to_string(o.get_component<Actor>()->value));
  };
  auto make_probe = [&](vec3 at) {
    GameObject& o = engine.instantiate(t, at);
    Actor& a = *o.get_component<Actor>();
    EXPECT_EQ(a.enables, 1) << "on_enable runs inside instantiate";
    EXPECT_EQ(a.value_at_enable, 5) << "template fields are set before on_enable";
    EXPECT_EQ(a.starts, 0) << "start ran before instantiate returned";
    a.value = 9;
    o.set_tag(probe);
    // Returns a handle and not a reference, so the lookup after the frames also shows whether the
    // object is still there.
    return o.handle();
  };

  const ObjectHandle outside = make_probe({1, 2, 3});  // from test code, between frames
  ObjectHandle inside;
  Actor& maker = make("maker");
  maker.on_update_do = [&](Actor& self) {
    if (self.time().frame_count() == 1) inside = make_probe({4, 5, 6});  // from inside a hook
  };
  frames(4);

  for (ObjectHandle h : {outside, inside}) {
    GameObject* o = engine.get(h);
    ASSERT_NE(o, nullptr);
    const Actor& a = *o->get_component<Actor>();
    EXPECT_EQ(a.value_at_start, 9);
    EXPECT_EQ(a.tag_at_start, probe);
    EXPECT_EQ(a.starts, 1);
    EXPECT_EQ(a.enables, 1);
  }
  EXPECT_TRUE(near(engine.get(inside)->position(), {4, 5, 6}));
  EXPECT_EQ(spawns, (std::vector<std::string>{"Probe Probe 9", "Probe Probe 9"}));
}

TEST_F(EngineTest, StartWaitsUntilTheBehaviourIsEnabledAndItsObjectActive) {
  struct Case {
    const char* name;
    void (*set)(Actor&, bool on);
  };
  const Case cases[] = {
      {"behaviour disabled", [](Actor& a, bool on) { a.set_enabled(on); }},
      {"object inactive", [](Actor& a, bool on) { a.object().set_active(on); }},
      {"parent inactive", [](Actor& a, bool on) { a.object().parent()->set_active(on); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    Actor& a = e.create_object("a", &e.create_object("parent")).add_component<Actor>();
    // Adding the component has already run on_enable once, so switching off here gives the one
    // disable counted below, although start has not run yet.
    c.set(a, false);
    e.run_frames(3, kStep);
    EXPECT_EQ(a.starts, 0);
    EXPECT_EQ(a.updates, 0);
    EXPECT_EQ(a.disables, 1);

    c.set(a, true);
    // One enable came from add_component and one from switching back on. Only start was held back,
    // not the enable hook.
    EXPECT_EQ(a.enables, 2);
    e.run_frames(1, kStep);
    EXPECT_EQ(a.starts, 1);
    EXPECT_EQ(a.updates, 1);

    // Off and on again between two frames. The behaviour is enabled once more, but its start is
    // spent, and the two frames that follow bring updates from 1 to 3.
    c.set(a, false);
    c.set(a, true);
    e.run_frames(2, kStep);
    EXPECT_EQ(a.starts, 1) << "start ran again";
    EXPECT_EQ(a.updates, 3);
  }
}

// The start pass looks at the waiting list only when something may have become ready: a part that
// an earlier start hook shows (after the pass has gone by it) still starts before that frame's hooks.
TEST_F(EngineTest, APartShownByAStartHookStartsInTheSameFrame) {
  struct Shower : Behaviour {
    GameObject* target = nullptr;
    void start() override { target->set_active(true); }
  };
  Engine e;
  Actor& hidden = e.create_object("hidden").add_component<Actor>();
  hidden.object().set_active(false);
  // The hidden object is made first and then waits through two frames, so it stands ahead of the
  // shower in the starting order. One walk through the list would miss it, and the pass has to
  // look again after the shower's start.
  e.run_frames(2, kStep);
  e.create_object("shower").add_component<Shower>().target = &hidden.object();
  e.run_frames(1, kStep);
  EXPECT_EQ(hidden.starts, 1);
  EXPECT_EQ(hidden.updates, 1);
}

TEST_F(EngineTest, ObjectsMadeInAPhysicsStepStartBeforeThatFramesHooks) {
  Actor& maker = make("maker");
  maker.on_fixed_do = [this](Actor& self) {
    // The first physics step comes in frame 1, since frame 0 has no time to spend. Both objects
    // are therefore made in the same frame, one before its update hooks and one during them.
    if (self.fixed_updates == 1) make("stepborn");
  };
  maker.on_update_do = [this](Actor& self) {
    if (self.time().frame_count() == 1) make("frameborn");
  };
  frames(3);

  // Where a line first comes after the start of frame 1.
  auto at = [](std::string_view line) {
    const auto frame1 = std::find(trace().begin(), trace().end(), "frame 1");
    // A line that is not found gives the length of the trace, which is larger than any real
    // position. On the left of a comparison below it makes the test fail.
    return std::find(frame1, trace().end(), line) - trace().begin();
  };
  EXPECT_LT(at("maker:fixed"), at("stepborn:start"));
  EXPECT_LT(at("stepborn:start"), at("maker:update")) << "same frame (1), before the frame hooks";
  EXPECT_LT(at("frame 2"), at("frameborn:start")) << "made during frame hooks: starts next frame";
  const std::vector<std::string> next_frame = trace_of("frameborn");
  // The enable line comes from frame 1, at the moment of creation. The rest is frame 2, the last
  // one run, in which the object goes through every step from start to gui.
  EXPECT_EQ(next_frame, (std::vector<std::string>{"frameborn:enable", "frameborn:start", "frameborn:fixed",
                                                  "frameborn:update", "frameborn:late", "frameborn:gui"}));
}

// --- removal ---------------------------------------------------------------------------------------

TEST_F(EngineTest, ADestroyedObjectFinishesItsFrameThenItsHandleGoesStale) {
  Actor& killer = make("killer");
  Actor& victim = make("victim");
  killer.object().add_collider({});
  victim.object().add_collider({});
  // The second frame is two steps long, so the clock reaches this due time in the very frame in
  // which the victim is destroyed.
  victim.schedule("Ping", 2 * kStep);
  const ObjectHandle handle = victim.object().handle();
  const Ref<Actor> ref(&victim);
  // The killer was made first, so its hook runs ahead of the victim's in the same step. The
  // victim's first fixed line therefore already comes after the request to destroy it.
  killer.on_fixed_do = [this](Actor& self) {
    if (self.fixed_updates == 1) engine.destroy(*engine.find("victim"));
  };

  frames(1);
  trace().clear();
  engine.frame(2 * kStep);  // two physics steps: the destruction comes in the first

  // After the request the victim still gets its contact, the second physics step, its update, its
  // call and its late hook. Disable and destroy close the frame.
  EXPECT_EQ(trace_of("victim"),
            (std::vector<std::string>{"victim:fixed", "victim:collision_begin killer", "victim:fixed", "victim:update",
                                      "victim:Ping", "victim:late", "victim:disable", "victim:destroy"}));
  EXPECT_EQ(engine.get(handle), nullptr);
  EXPECT_FALSE(ref);
  EXPECT_EQ(engine.find("victim"), nullptr);
  EXPECT_EQ(engine.object_count(), 1u);

  GameObject& reuse = engine.create_object("reuse");
  ASSERT_EQ(reuse.handle().index, handle.index) << "the test wants the slot reused";
  // The new object sits at the same index. A handle that compared nothing but the index would now
  // return the wrong object, and so would the Ref.
  EXPECT_EQ(engine.get(handle), nullptr);
  EXPECT_FALSE(ref);
  EXPECT_EQ(engine.get(reuse.handle()), &reuse);
}

TEST_F(EngineTest, DestroyingTakesChildrenAndRunsDisableThenDestroy) {
  const Tag tag = Tag::of("Doomed");
  Actor& parent = make("parent");
  Actor& child = make("child", &parent.object());
  Actor& grandchild = make("grandchild", &child.object());
  Actor& other = make("other");
  Actor& bystander = make("bystander");
  for (Actor* a : {&parent, &child, &grandchild, &other, &bystander}) a->object().set_tag(tag);
  const ObjectHandle handles[] = {parent.object().handle(), child.object().handle(), grandchild.object().handle(),
                                  other.object().handle()};
  // Destroy hooks that destroy: another object, one already going, and one that is gone already.
  parent.on_destroy_do = [](Actor& self) {
    Engine& e = self.engine();
    // The request is made while the removal is already under way and is carried out in the same
    // frame, which is why other's hooks are in the list below. find gives null once other is gone,
    // hence the check.
    if (GameObject* o = e.find("other")) e.destroy(*o);
  };
  child.on_destroy_do = [](Actor& self) { self.engine().destroy(*self.object().parent()); };
  // One that makes a new part on an object being removed: the part goes too.
  grandchild.on_destroy_do = [](Actor& self) { self.engine().create_object("late part", &self.object()); };
  frames(1);
  trace().clear();

  engine.destroy(parent.object());
  engine.destroy(parent.object());  // twice is once
  frames(1);

  std::vector<std::string> hooks;
  for (const std::string& line : trace()) {
    if (line.ends_with(":disable") || line.ends_with(":destroy")) hooks.push_back(line);
  }
  // Parents go before their children, and each object finishes disable and destroy before the next
  // begins. other comes last because it was added during the removal. Asking for the parent again,
  // from the test or from the child's hook, adds nothing.
  EXPECT_EQ(hooks,
            (std::vector<std::string>{"parent:disable", "parent:destroy", "child:disable", "child:destroy",
                                      "grandchild:disable", "grandchild:destroy", "other:disable", "other:destroy"}));
  for (ObjectHandle h : handles) EXPECT_EQ(engine.get(h), nullptr);
  EXPECT_EQ(engine.find_all_with_tag(tag), std::vector<GameObject*>{&bystander.object()});
  // The late part has no Actor and writes no lines, so only this lookup and the object count can
  // show that it went too.
  EXPECT_EQ(engine.find("late part"), nullptr);
  EXPECT_EQ(engine.object_count(), 1u);
  frames(2);  // nothing stale is touched afterwards
}

TEST_F(EngineTest, DestroyWithADelay) {
  Actor& a = make("a");
  const ObjectHandle h = a.object().handle();
  engine.destroy(a.object(), 1.0);
  frames(60);  // up to game time 59/60
  ASSERT_NE(engine.get(h), nullptr);
  EXPECT_EQ(a.disables, 0);
  frames(1);  // the frame at 1.000
  EXPECT_EQ(engine.get(h), nullptr);
  EXPECT_EQ(trace_of("a").back(), "a:destroy");

  // A delayed destruction of an object that went earlier finds nothing to do.
  Actor& b = make("b");
  const ObjectHandle hb = b.object().handle();
  engine.destroy(b.object(), 0.5);
  // Leaves the delayed request from the line above still waiting when the object is already gone.
  engine.destroy(b.object());
  frames(1);
  EXPECT_EQ(engine.get(hb), nullptr);
  make("takes the slot");
  // 40 frames are about 0.67 s, beyond the 0.5 s of the first request. If that request remembered
  // only the slot, it would now remove the new object.
  frames(40);
  EXPECT_NE(engine.find("takes the slot"), nullptr);
}

TEST_F(EngineTest, DestroyingABehaviourLeavesItsObject) {
  Actor& a = make("a");
  a.object().add_component<Marker>();
  a.schedule_repeating("Tick", 0.0, 0.1);
  const Ref<Actor> ref(&a);
  frames(1);
  // Given a behaviour, destroy removes just that component. Given an object, it takes everything
  // on it along with its children.
  engine.destroy(a);
  frames(1);
  const std::vector<std::string> hooks = trace_of("a");
  EXPECT_EQ(std::vector<std::string>(hooks.end() - 2, hooks.end()),
            (std::vector<std::string>{"a:disable", "a:destroy"}));
  EXPECT_FALSE(ref);
  EXPECT_EQ(a.object().get_component<Actor>(), nullptr);
  EXPECT_NE(a.object().get_component<Marker>(), nullptr);
  EXPECT_EQ(engine.find_object_of_type<Actor>(), nullptr);
  // The 30 frames after this cover 0.5 s, in which the repeating Tick would have come due about
  // five times and each frame hook 30 times.
  const size_t lines = trace_of("a").size();
  frames(30);
  EXPECT_EQ(trace_of("a").size(), lines) << "a destroyed behaviour still gets hooks or calls";
}

TEST_F(EngineTest, ABehaviourDestroyingItselfWhileItsObjectGoes) {
  Actor& a = make("a");
  Actor& b = make("b");
  // a asks in its disable hook, with its destroy hook still to come, and b in its destroy hook. In
  // both cases the behaviour is still there but is about to be freed together with its object.
  a.on_disable_do = [](Actor& self) { self.engine().destroy(self); };
  b.on_destroy_do = [](Actor& self) { self.engine().destroy(self); };
  frames(1);
  engine.destroy(a.object());
  engine.destroy(b.object());
  frames(3);  // the requests must not outlive the behaviours
  EXPECT_EQ(engine.object_count(), 0u);
}

// --- finding -------------------------------------------------------------------------------------

TEST_F(EngineTest, FindingSeesActiveObjectsOnly) {
  const Tag enemy = Tag::of("Enemy"), ally = Tag::of("Ally");
  GameObject& shown = make("shown").object();
  GameObject& hidden = make("hidden").object();
  GameObject& holder = engine.create_object("holder");
  GameObject& inner = make("inner", &holder).object();
  GameObject& special = engine.create_object("special");
  special.add_component<SpecialActor>();
  for (GameObject* o : {&shown, &hidden, &inner, &special}) o->set_tag(enemy);
  hidden.set_active(false);
  // inner stays active itself. It is its parent's state that keeps the searches from seeing it.
  holder.set_active(false);

  EXPECT_EQ(engine.find_with_tag(enemy), &shown);
  EXPECT_EQ(engine.find_all_with_tag(enemy), (std::vector<GameObject*>{&shown, &special}));
  EXPECT_EQ(engine.find("hidden"), nullptr);
  EXPECT_EQ(engine.find("inner"), nullptr);
  // special is active and derives from Actor but does not count here. get_component differs, since
  // it accepts a subclass.
  EXPECT_EQ(engine.find_objects_of_type<Actor>(), std::vector<Actor*>{shown.get_component<Actor>()})
      << "only the exact class, only active objects";
  EXPECT_EQ(engine.find_object_of_type<SpecialActor>(), special.get_component<SpecialActor>());

  shown.set_tag(ally);
  holder.set_active(true);
  EXPECT_EQ(engine.find_with_tag(ally), &shown);
  // inner was made and tagged before special and takes that place in the list, although it became
  // visible later. shown has left it because its tag changed.
  EXPECT_EQ(engine.find_all_with_tag(enemy), (std::vector<GameObject*>{&inner, &special}));
  EXPECT_EQ(engine.find("inner"), &inner);
  // Starts with an object that must not be in the result, so a search that appended would be
  // caught.
  std::vector<GameObject*> out{&hidden};
  engine.find_all_with_tag(ally, out);
  EXPECT_EQ(out, std::vector<GameObject*>{&shown}) << "the list is refilled, not appended to";
  EXPECT_EQ(engine.find_with_tag(Tag::of("Nobody")), nullptr);

  engine.destroy(inner);
  frames(1);
  EXPECT_EQ(engine.find_all_with_tag(enemy), std::vector<GameObject*>{&special});
}

TEST_F(EngineTest, GettingComponents) {
  // The tree is root with wing and pod below it, and tip below wing. Marker sits on root,
  // SpecialActor on wing, and a plain Actor on each of tip and pod, so each lookup has a nearer
  // and a farther candidate.
  GameObject& root = engine.create_object("root");
  GameObject& wing = engine.create_object("wing", &root);
  GameObject& tip = engine.create_object("tip", &wing);
  GameObject& pod = engine.create_object("pod", &root);
  Actor& on_tip = tip.add_component<Actor>();
  Actor& on_pod = pod.add_component<Actor>();
  Marker& marker = root.add_component<Marker>();
  SpecialActor& special = wing.add_component<SpecialActor>();

  EXPECT_EQ(root.get_component<Actor>(), nullptr);
  EXPECT_EQ(root.get_component<Marker>(), &marker);
  EXPECT_EQ(wing.get_component<Actor>(), &special) << "a subclass counts";
  EXPECT_EQ(root.get_component_in_children<Actor>(), &special) << "depth first, in child order";
  EXPECT_EQ(tip.get_component_in_parent<Marker>(), &marker);
  // The upward search begins at the object itself, so tip's own Actor is found before the
  // SpecialActor on wing.
  EXPECT_EQ(tip.get_component_in_parent<Actor>(), &on_tip);
  EXPECT_EQ(root.find_child("wing/tip"), &tip);

  wing.set_active(false);
  // An inactive wing hides its whole branch, so the first match is now on pod. Passing true
  // searches inactive objects as well and gives the earlier answer again.
  EXPECT_EQ(root.get_component_in_children<Actor>(), &on_pod);
  EXPECT_EQ(root.get_component_in_children<Actor>(true), &special);
  EXPECT_EQ(root.get_components_in_children<Actor>(), std::vector<Actor*>{&on_pod});
  EXPECT_EQ(root.get_components_in_children<Actor>(true), (std::vector<Actor*>{&special, &on_tip, &on_pod}));
}

// --- transforms ------------------------------------------------------------------------------------

TEST_F(EngineTest, ChildTransformsFollowTheParent) {
  GameObject& parent = engine.create_object("parent");
  parent.set_position({10, 0, 0});
  parent.set_rotation(angle_axis(90, {0, 0, 1}));
  parent.set_local_scale(vec3(2));
  GameObject& child = engine.create_object("child", &parent);
  child.set_local_position({1, 0, 0});
  child.set_local_rotation(angle_axis(90, {0, 1, 0}));

  // The local point (1, 0, 0) is scaled by 2 to (2, 0, 0), turned 90 degrees about z to (0, 2, 0)
  // and then moved by the parent's (10, 0, 0).
  EXPECT_TRUE(near(child.position(), {10, 2, 0}));
  EXPECT_TRUE(same_rotation(child.rotation(), angle_axis(90, {0, 0, 1}) * angle_axis(90, {0, 1, 0})));
  EXPECT_TRUE(near(child.lossy_scale(), vec3(2)));
  // A point takes scale, turn and position: (0, 1, 0) becomes (0, 2, 0), then (-2, 0, 0), then (8,
  // 0, 0). A direction, as below, is only turned and keeps its length.
  EXPECT_TRUE(near(parent.transform_point({0, 1, 0}), {8, 0, 0}));
  EXPECT_TRUE(near(parent.inverse_transform_point({8, 0, 0}), {0, 1, 0}));
  EXPECT_TRUE(near(parent.transform_direction({1, 0, 0}), {0, 1, 0}));
  EXPECT_TRUE(near(parent.inverse_transform_direction({0, 1, 0}), {1, 0, 0}));
  EXPECT_TRUE(near(child.forward(), {0, 1, 0}));  // z turned to x by the child, to y by the parent

  child.set_position({10, 0, 4});
  // The offset from the parent is (0, 0, 4). The parent's turn about z leaves it alone, and
  // dividing by the scale of 2 gives 2.
  EXPECT_TRUE(near(child.local_position(), {0, 0, 2}));
  child.set_rotation(quat(1, 0, 0, 0));
  // glm's quaternion takes w first, so (1, 0, 0, 0) is no rotation at all. To reach it in the
  // world the child has to undo its parent's 90 degrees.
  EXPECT_TRUE(same_rotation(child.local_rotation(), angle_axis(-90, {0, 0, 1})));

  // Moving to another parent keeps the world placement unless told not to.
  GameObject& other = engine.create_object("other");
  other.set_position({0, 5, 0});
  other.set_rotation(angle_axis(180, {0, 1, 0}));
  child.set_parent(&other);
  EXPECT_TRUE(near(child.position(), {10, 0, 4}));
  EXPECT_TRUE(same_rotation(child.rotation(), quat(1, 0, 0, 0)));
  // The new parent has a scale of 1, so the child's own scale must go from 1 to 2 to keep the size
  // it had under the first parent.
  EXPECT_TRUE(near(child.lossy_scale(), vec3(2)));
  // Passing false keeps the local values instead. With no parent they are the world values too,
  // and under other they are read in other's space.
  child.set_parent(nullptr, false);
  EXPECT_TRUE(near(child.position(), child.local_position()));
  child.set_parent(&other, false);
  EXPECT_TRUE(near(child.position(), other.transform_point(child.local_position())));
  // child already hangs under other. Accepting this would close a loop, and walking up the parents
  // would never reach a root.
  other.set_parent(&child);  // a cycle is refused
  EXPECT_EQ(other.parent(), nullptr);
}

// World matrices are kept between changes; a change anywhere up the chain, after the matrix was
// last asked for, must reach the deepest part.
TEST_F(EngineTest, AKeptWorldMatrixFollowsEveryChangeUpItsChain) {
  GameObject& top = engine.create_object("top");
  GameObject& middle = engine.create_object("middle", &top);
  GameObject& part = engine.create_object("part", &middle);
  GameObject& elsewhere = engine.create_object("elsewhere");
  elsewhere.set_position({0, 0, 7});
  middle.set_local_position({1, 0, 0});
  part.set_local_position({0, 1, 0});
  // The changes build on each other, each starting from the state the last one left. Once the
  // middle has moved to elsewhere, moving elsewhere must reach the part.
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"the top moves", [&] { top.set_position({5, 0, 0}); }},
      {"the top turns", [&] { top.rotate({0, 0, 1}, 90, Space::world); }},
      {"the top grows", [&] { top.set_local_scale(vec3(3)); }},
      {"the middle is moved in its parent", [&] { middle.translate({0, 2, 0}, Space::self); }},
      {"the middle turns itself", [&] { middle.rotate({0, 0, 45}, Space::self); }},
      {"the middle goes to another parent", [&] { middle.set_parent(&elsewhere, false); }},
      {"the new parent moves", [&] { elsewhere.set_local_position({-4, 0, 7}); }},
      {"the part moves", [&] { part.set_local_position({0, 0, 1}); }},
      {"the middle is turned by its angles", [&] { middle.set_local_euler_angles({0, 0, 30}); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    (void)part.world_matrix();  // kept
    change();
    // Worked out afresh from the root down, as the engine does.
    std::vector<const GameObject*> chain;
    // Inserting at the front while walking up puts the root first, the order in which the local
    // matrices have to be multiplied.
    for (const GameObject* o = &part; o; o = o->parent()) chain.insert(chain.begin(), o);
    mat4 expected = chain.front()->local_matrix();
    for (size_t i = 1; i < chain.size(); ++i) expected = expected * chain[i]->local_matrix();
    // Compared exactly, which works because the products are formed in the same order. Another
    // grouping could round to slightly different floats.
    EXPECT_EQ(part.world_matrix(), expected);
    // glm stores matrices by column, and column 3 holds the translation.
    EXPECT_TRUE(near(part.position(), vec3(expected[3])));
  }
}

TEST_F(EngineTest, TranslateAndRotateInSelfOrWorldSpace) {
  GameObject& parent = engine.create_object("parent");
  parent.set_rotation(angle_axis(90, {0, 0, 1}));
  GameObject& o = engine.create_object("o", &parent);
  o.set_local_rotation(angle_axis(90, {0, 1, 0}));  // forward (z) now along world y
  const quat start = o.rotation();

  o.translate({0, 0, 1}, Space::self);
  EXPECT_TRUE(near(o.position(), {0, 1, 0}));
  o.translate({0, 0, 1}, Space::world);
  EXPECT_TRUE(near(o.position(), {0, 1, 1}));

  o.rotate({0, 0, 30}, Space::self);
  // A turn in the object's own space is multiplied on the right, one in world space on the left.
  // Since start is itself a rotation about other axes, the two orders give different results and a
  // mix-up would show.
  EXPECT_TRUE(same_rotation(o.rotation(), start * angle_axis(30, {0, 0, 1})));
  o.rotate({0, 0, -30}, Space::self);
  o.rotate({0, 0, 30}, Space::world);
  EXPECT_TRUE(same_rotation(o.rotation(), angle_axis(30, {0, 0, 1}) * start));
  // This overload takes an axis and one angle, where the calls above take three angles. Turning
  // back by 30 degrees in the same space must return exactly to start.
  o.rotate({0, 0, 1}, -30, Space::world);
  EXPECT_TRUE(same_rotation(o.rotation(), start));
  o.rotate({1, 0, 0}, 45, Space::self);
  EXPECT_TRUE(same_rotation(o.rotation(), start * angle_axis(45, {1, 0, 0})));
}

TEST_F(EngineTest, LookAtTurnsForwardToTheTarget) {
  GameObject& parent = engine.create_object("parent");
  // The parent is tilted, so look_at has to turn a world rotation into a local one. Under an
  // unturned parent a missing conversion would not show.
  parent.set_rotation(angle_axis(40, {1, 1, 0}));
  GameObject& o = engine.create_object("o", &parent);
  o.set_position({1, 2, 3});
  const vec3 targets[] = {{5, 2, 3}, {1, 2, -7}, {1, 9, 3}, {-4, -1, 8}};
  for (const vec3& target : targets) {
    o.look_at(target);
    EXPECT_TRUE(near(o.forward(), glm::normalize(target - o.position())));
    // Looking straight up or down leaves no level direction to fix the roll by. The target {1, 9,
    // 3} lies directly above {1, 2, 3} and gives y = 1, so only its forward direction is checked.
    if (std::abs(glm::normalize(target - o.position()).y) < 0.99f) {
      EXPECT_NEAR(o.right().y, 0.0f, 1e-5f) << "no roll when looking around";
      EXPECT_GT(o.up().y, 0.0f);
    }
  }
}

// --- application focus -----------------------------------------------------------------------

class FocusWatcher : public Behaviour {
 public:
  std::vector<bool> heard;
  std::function<void(FocusWatcher&)> on_focus_do;
  void on_application_focus(bool focused) override {
    // The news is recorded before the action runs, so a watcher that is created by the action
    // cannot disturb this entry.
    heard.push_back(focused);
    if (on_focus_do) on_focus_do(*this);
  }
};

TEST_F(EngineTest, FocusNewsReachesActiveEnabledBehavioursOnly) {
  auto watch = [&](const std::string& name, GameObject* parent = nullptr) -> FocusWatcher& {
    return engine.create_object(name, parent).add_component<FocusWatcher>();
  };
  FocusWatcher& plain = watch("plain");
  FocusWatcher& disabled = watch("disabled");
  disabled.set_enabled(false);
  GameObject& hidden_parent = engine.create_object("hidden");
  FocusWatcher& under_hidden = watch("under_hidden", &hidden_parent);
  hidden_parent.set_active(false);
  FocusWatcher& going = watch("going");
  // One that answers by making another watcher and removing a third: the new one was not there
  // when focus went, and the one destroyed this frame still hears it until it is removed.
  FocusWatcher* made = nullptr;
  plain.on_focus_do = [&](FocusWatcher&) {
    // The hook runs again when focus returns. Without this it would then make another watcher and
    // use going, which has been removed by that time.
    if (made) return;
    made = &watch("made");
    engine.destroy(going.game_object());
  };
  frames(1);

  engine.application_focus(false);
  EXPECT_EQ(plain.heard, (std::vector<bool>{false}));
  EXPECT_TRUE(disabled.heard.empty());
  EXPECT_TRUE(under_hidden.heard.empty());
  EXPECT_EQ(going.heard, (std::vector<bool>{false}));
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->heard.empty());

  frames(1);
  hidden_parent.set_active(true);
  engine.application_focus(true);
  EXPECT_EQ(plain.heard, (std::vector<bool>{false, true}));
  // under_hidden has only the second piece of news. What it missed while its parent was inactive
  // is not delivered later.
  EXPECT_EQ(under_hidden.heard, (std::vector<bool>{true}));
  EXPECT_EQ(made->heard, (std::vector<bool>{true}));
}

}  // namespace
}  // namespace engine
