// The level scripts: one shared index over a phase's wave calls, in the order they were scheduled;
// the spawners' position rules and tags; phase hand-overs that leave earlier calls running; the zone
// clock's tiles and log; the boss halting the ground and its death stopping the zone; music; the
// developer's phase shortcut; and content errors in a zone's data.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/content_error.h"
#include "engine/core/engine.h"
#include "engine/platform/engine_behaviours.h"
#include "game/levels/level_scripts.h"
#include "game/menu/menu_start.h"
#include "game/play/game_ui.h"
#include "game/register.h"
#include "game/state/launch.h"
#include "helpers/files.h"
#include "helpers/math_asserts.h"

namespace {

using engine::vec3;
using testing_support::near;

// Runs the level scripts at 60 frames a second and compares what they spawn, log and play with the
// times and positions their data asks for. The fixture gathers spawns through on_spawn, messages
// through LogCapture and clips through the audio service, with engine time as the common scale. A
// test loads its script text, builds the script's object, runs to a given time and then reads
// those records. The halt flag and the music switch live in run_state, outside the engine, so they
// are set before each fixture test and put back after it.
constexpr double kStep = 1.0 / 60.0;

// Plain stand-ins for whatever a zone spawns.
constexpr const char* kPieces = R"(
[Foe]
tag = "Stray"
[Heavy]
[Wall]
[Backdrop]
[Boss]
[Tile]
)";

// Holds copies taken at the moment of the spawn, so a record stays valid after the object has
// moved or been destroyed.
struct Spawn {
  std::string templ;
  vec3 position;
  std::string tag;
  double time;
  engine::quat rotation;
};

class LevelScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::register_engine_behaviours(e.registry());
    game::register_behaviours(e.registry());
    audio.record = true;
    e.set_service(&audio);
    // With the flag set beforehand, a test that finds it false knows the script cleared it.
    game::run_state.ui.scense_stop = true;  // as a zone 1 boss fight leaves it
    game::run_state.menu.is_music_on = 1;
    // The script's own object is left out, so the list holds just what the script makes. The tag
    // is read after the spawner has set it: Foe's template says Stray, yet its records show
    // Enemy11.
    e.on_spawn = [this](const engine::GameObject& o, const engine::Template& t) {
      if (t.name != "Script") spawns.push_back({t.name, o.position(), o.tag().name(), e.time().time(), o.rotation()});
    };
  }
  void TearDown() override {
    game::run_state.ui.scense_stop = false;
    game::run_state.menu.is_music_on = 1;
  }

  // kPieces goes in with the script so that the template names in its fields can be resolved. Call
  // this before start, which instantiates Script.
  void load(const std::string& script) {
    e.templates().load_templates_text(std::string(kPieces) + script, "levels_test.toml", e.registry());
    e.templates().resolve();
  }
  // Builds the script's object (with the scenery it shows and hides) and runs the first frame.
  template <class L>
  L& start() {
    // Both objects exist, switched off, before the script does, so it can find them by name and a
    // test that sees one active knows the script switched it on.
    dust = &e.create_object("Dust");
    dust->set_active(false);
    scenery = &e.create_object("Scenery");
    scenery->set_active(false);
    L* script = e.instantiate("Script", vec3(0)).get_component<L>();
    // The first frame carries no time, so what the script logs as it starts is stamped 0.0.
    e.frame(kStep);
    return *script;
  }
  // Takes an absolute engine time, not a duration. The 1e-6 absorbs the rounding of many added
  // 1/60 steps, which could otherwise cost one frame too many.
  void run_until(double t) {
    while (e.time().time() + 1e-6 < t) e.frame(kStep);
  }
  // Gives the time of the first matching message, or -1 when there is none, which cannot be
  // mistaken for a message logged at 0.0.
  double logged_at(const std::string& message) const {
    for (const auto& entry : capture.entries())
      if (entry.message == message) return entry.time;
    return -1;
  }
  std::vector<Spawn> spawned(const std::string& templ) const {
    std::vector<Spawn> out;
    for (const Spawn& s : spawns)
      if (s.templ == templ) out.push_back(s);
    return out;
  }

  // The engine is declared before capture because capture is built from its log; destruction runs
  // in reverse, so capture goes while that log still exists.
  engine::Engine e;
  engine::Audio audio;
  engine::LogCapture capture{e.log()};
  std::vector<Spawn> spawns;
  engine::GameObject* dust = nullptr;
  engine::GameObject* scenery = nullptr;
};

// Phase 1 hands over at 6 s and phase 2 goes straight to phase 4 three seconds later, at 9 s.
// Check_Point2 is due after its phase has ended, Check_Point3 at the same instant as a hand-over,
// and the last two spawner calls of phase 1 find yposion used up. The tile for clock 5 stands last
// in the list although it falls first, so the list's order must not matter.
constexpr const char* kZone1 = R"(
[Script.Level1]
SpaceDust = "Dust"
Enemy1 = "Foe"
Enemy21 = "Heavy"
WallSand = "Wall"
L1_Bgb = "Backdrop"
L1_Boss = "Boss"
sound_bg = "bg"
sound_boss = "boss"
clock_start = [0, 10, 50, 70]
phase1 = [
  { at = 1, call = "Enemy11B", count = 2, every = 0.5 },
  { at = 2, call = "Enemy21B", count = 2 },
  { at = 2, call = "Enemy12B" },
  { at = 2.5, call = "GenWallSand" },
  { at = [3, 3.2], call = "Enemy13B" },
  { at = 4, call = "Enemy14B" },
  { at = 4.5, call = "Enemy21B" },
  { at = 6, call = "Level1_2" },
  { at = 7, call = "Check_Point2" },
]
yposion = [1, 2, 3, 4, 5, 99, 6, 7]
phase2 = [
  { at = 3, call = "Level1_4" },
  { at = 3, call = "Check_Point3" },
]
phase4 = [
  { at = 0, call = "L1BgbB" },
  { at = 1, call = "L1BossB" },
  { at = 3, call = "Enemy11B" },
]
tiles = [
  { clock = 12, template = "Tile", position = [40, -8, 0] },
  { clock = 13, template = "Tile", position = [70, 10.5, 0], rotation = [0, 0, 180] },
  { clock = 5, template = "Tile", position = [0, 0, 0] },
]
)";

TEST_F(LevelScriptTest, WaveCallsShareOneIndexInTheOrderTheyWereScheduled) {
  load(kZone1);
  game::Level1& script = start<game::Level1>();
  run_until(5.0);
  // The tile for clock 5 is laid at 5 s exactly and would otherwise count as a ninth spawn.
  std::erase_if(spawns, [](const Spawn& s) { return s.templ == "Tile"; });
  struct Want {
    const char* templ;
    float y;
    const char* tag;
    double time;
  };
  // The two calls due at 2 s take their entries in the order scheduled; the sand wall moves the
  // index past 99 without reading it; the formation calls tag their members by family.
  const std::vector<Want> want{{"Foe", 1, "Enemy11", 1.0}, {"Foe", 2, "Enemy11", 1.5}, {"Heavy", 3, "Enemy", 2.0},
                               {"Heavy", 4, "Enemy", 2.0}, {"Foe", 5, "Enemy12", 2.0}, {"Wall", 3, "Enemy", 2.5},
                               {"Foe", 6, "Enemy13", 3.0}, {"Foe", 7, "Enemy13", 3.2}};
  ASSERT_EQ(spawns.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(spawns[i].templ, want[i].templ);
    // Walls enter at x 30 and the other spawns at 25. The wall's height of 3 is its own, as the
    // entry it passes over is 99.
    const float x = spawns[i].templ == "Wall" ? 30.0f : 25.0f;
    EXPECT_TRUE(near(spawns[i].position, {x, want[i].y, 0}));
    EXPECT_EQ(spawns[i].tag, want[i].tag);
    EXPECT_NEAR(spawns[i].time, want[i].time, 1e-6);
  }
  // Seven entries were read and the wall stepped over one, which uses up all eight.
  EXPECT_EQ(script.yindex(), 8);
  // Past the end of the table a call makes nothing and leaves the index; the timeline goes on.
  run_until(6.5);
  // Enemy14B at 4 s and the late Enemy21B at 4.5 s have both run by now with the index at 8, past
  // the last entry. The hand-over at 6 s then sets the index back to 0 for phase 2's own table.
  EXPECT_EQ(spawns.size(), want.size());
  EXPECT_EQ(script.gate(), 2);
  EXPECT_EQ(script.yindex(), 0);
}

TEST_F(LevelScriptTest, PhasesHandOverRestartTheClockAndLayTilesAtTheirClockValues) {
  load(kZone1);
  game::Level1& script = start<game::Level1>();
  EXPECT_FALSE(game::run_state.ui.scense_stop) << "phase 1 sets the ground running";
  EXPECT_TRUE(dust->active_self());
  EXPECT_EQ(logged_at("Level1_1 Started"), 0.0);
  run_until(5.5);
  // At 5.5 s the clock reads 5, because it moves in whole seconds.
  EXPECT_FLOAT_EQ(script.realtime_clk(), 5) << "the clock counts the zone's seconds";
  run_until(6.0);
  EXPECT_NEAR(logged_at("Level1_2 Started"), 6.0, 1e-6);
  EXPECT_FLOAT_EQ(script.realtime_clk(), 10) << "phase 2's clock starts at its own value";
  run_until(7.0);
  EXPECT_NEAR(logged_at("Check Point 2"), 7.0, 1e-6) << "a call of phase 1 due after the hand-over still runs";
  run_until(9.0);
  // Clock 5 falls 5 s into phase 1, clock 12 2 s into phase 2: the list is the zone's, not a phase's.
  const auto tiles = spawned("Tile");
  ASSERT_EQ(tiles.size(), 3u);
  EXPECT_NEAR(tiles[0].time, 5.0, 1e-6);
  EXPECT_TRUE(near(tiles[0].position, {0, 0, 0}));
  EXPECT_NEAR(tiles[1].time, 8.0, 1e-6);
  EXPECT_TRUE(near(tiles[1].position, {40, -8, 0}));
  EXPECT_TRUE(testing_support::same_rotation(tiles[1].rotation, engine::quat(1, 0, 0, 0)));
  // Clock 13 comes 3 s into phase 2, at 6 + 3 = 9 s, the very moment phase 4 takes over and the
  // clock jumps to 70. The tile must still be laid.
  EXPECT_NEAR(tiles[2].time, 9.0, 1e-6);
  EXPECT_TRUE(testing_support::same_rotation(tiles[2].rotation, engine::euler(0, 0, 180)))
      << "a ceiling tile, upside down";
}

TEST_F(LevelScriptTest, BossHaltsTheGroundAndItsDeathCancelsTheRestOfTheZone) {
  load(kZone1);
  game::Level1& script = start<game::Level1>();
  run_until(9.1);
  EXPECT_NEAR(logged_at("Level1_4 Started"), 9.0, 1e-6);
  EXPECT_NEAR(logged_at("Check Point 3"), 9.0, 1e-6)
      << "scheduled after the hand-over, it runs right after phase 4 begins";
  const auto line = [this](const char* m) {
    return std::find_if(capture.entries().begin(), capture.entries().end(),
                        [m](const auto& l) { return l.message == m; });
  };
  // Both messages carry the time 9.0, so their places in the log are compared instead.
  EXPECT_LT(line("Level1_4 Started"), line("Check Point 3"));
  EXPECT_FALSE(dust->active_self()) << "no dust in the boss fight";
  ASSERT_NE(script.L1BG(), nullptr);
  EXPECT_TRUE(near(script.L1BG()->position(), {0, -3.3f, 300}));
  ASSERT_EQ(spawned("Backdrop").size(), 1u);
  EXPECT_NEAR(spawned("Backdrop")[0].time, 9.0, 1e-6) << "due as phase 4 begins, not a frame later";
  EXPECT_EQ(script.L1BG()->tag().name(), "") << "the backdrop keeps its template's tag";

  // The boss is due 1 s into phase 4, at 9 + 1 = 10 s.
  run_until(10.0);
  ASSERT_EQ(spawned("Boss").size(), 1u);
  EXPECT_TRUE(near(spawned("Boss")[0].position, {25, 0, 0}));
  EXPECT_EQ(spawned("Boss")[0].tag, "Enemy");
  EXPECT_TRUE(game::run_state.ui.scense_stop);

  const size_t before = spawns.size();
  // The pointer is taken before the boss dies and read before another frame runs, while the
  // backdrop is marked for removal but still exists.
  engine::GameObject* backdrop = script.L1BG();
  script.L1B_Dead();
  EXPECT_FALSE(script.is_scheduled()) << "the escort wave and the clock are cancelled";
  EXPECT_TRUE(backdrop->destroy_pending());
  // The escort Enemy11B was due 3 s into phase 4, at 12 s, so running to 14 s would show it if it
  // had not been cancelled.
  run_until(14.0);
  EXPECT_EQ(spawns.size(), before);
  EXPECT_EQ(script.L1BG(), nullptr);
}

TEST_F(LevelScriptTest, MusicPlaysOrStaysSilentAsTheMenuChose) {
  struct Case {
    int music;
    std::vector<std::string> lines;
    std::vector<std::string> clips;
  };
  const Case cases[] = {
      {1, {"Backgroud Music Start", "Boss Music Start"}, {"bg", "boss"}},
      {0, {"Backgroud Music Stop", "Boss Music Stop"}, {}},
  };
  load(kZone1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.music);
    // The switch is set before the script is built, since the script consults it while running.
    game::run_state.menu.is_music_on = c.music;
    capture.clear();
    audio.played.clear();
    // Instantiated directly, because start would create another Dust and Scenery for each case.
    engine::GameObject& o = e.instantiate("Script", vec3(0));
    e.frame(kStep);
    // Engine time carries on from one case to the next, so the end is measured from now. The 9.5 s
    // reach past phase 4's start at 9 s, where the boss music takes over.
    run_until(e.time().time() + 9.5);
    std::vector<std::string> lines, clips;
    for (const auto& entry : capture.entries())
      if (entry.message.find("Music") != std::string::npos) lines.push_back(entry.message);
    for (const engine::SoundRef& s : audio.played) clips.push_back(s.name());
    // Messages are compared exactly, so the spelling here has to follow the script's.
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(clips, c.clips);
    const auto* source = o.get_component<engine::AudioSource>();
    ASSERT_NE(source, nullptr);
    // The source is set up the same way with music off, though no clip is played then.
    EXPECT_TRUE(source->loop);
    EXPECT_FLOAT_EQ(source->volume, 0.6f);
    e.destroy(o);
  }
}

TEST_F(LevelScriptTest, PhaseShortcutStartsTheZoneWhereThatPhaseBegins) {
  game::Launch launch{.phase = 4, .invincible = true};
  // The launch settings must be in place before the script starts, as it takes the phase from them
  // during its first frame.
  e.set_service(&launch);
  load(kZone1);
  game::Level1& script = start<game::Level1>();
  EXPECT_EQ(script.gate(), 4);
  // The clock opens at 70, the fourth value of clock_start, just as it would after a normal
  // hand-over.
  EXPECT_FLOAT_EQ(script.realtime_clk(), 70);
  EXPECT_EQ(launch.phase, 1) << "taken once: the next zone starts at its beginning";
  EXPECT_FALSE(capture.contains("Level1_1 Started"));
  e.frame(kStep);
  EXPECT_EQ(logged_at("Level1_4 Started"), 0.0);
  // Check_Point3 and the hand-over are both due 3 s into phase 2, which puts the check point 0 s
  // into phase 4, so the shortcut keeps it.
  EXPECT_EQ(logged_at("Check Point 3"), 0.0) << "phase 2 would have logged it as phase 4 began";
  ASSERT_FALSE(audio.played.empty());
  EXPECT_EQ(audio.played.back().name(), "boss") << "the boss music is the one left playing";
  EXPECT_FALSE(game::run_state.ui.scense_stop);
  // The boss is due at 1 s and the escort Foe not until 3 s, so stopping here shows the one
  // without the other.
  run_until(1.05);
  EXPECT_EQ(spawned("Boss").size(), 1u);
  EXPECT_EQ(spawned("Foe").size(), 0u) << "nothing of the skipped phases but what falls after phase 4 began";
}

TEST_F(LevelScriptTest, FireColumnsDragonsAndTheFourthTableFollowTheirRules) {
  load(R"(
[Script.Level3]
EnemyFire1 = "Foe"
EnemyFDragon1 = "Heavy"
EnemyFDragon2 = "Heavy"
Enemy1 = "Wall"
clock_start = [0, 41, 153, 296]
phase1 = [{ at = 0.5, call = "Level3_3" }]
phase3 = [
  { at = 1, call = "EnemyF1B" },
  { at = 1, call = "EnemyFD1B" },
  { at = 1, call = "EnemyFD2B" },
  { at = 1, call = "EnemyFD1B" },
  { at = 2, call = "Level3_4" },
]
y3posion = [-2, 4, 5, 6]
fd_xposition = [7, 8]
phase4 = [{ at = 1, call = "Enemy11B" }]
y4posion = [-6]
)");
  start<game::Level3>();
  run_until(3.6);
  // The phase 3 calls come at 0.5 + 1 = 1.5 s. Dragons take their height from y3posion and their x
  // from fd_xposition, which has its own index: the third would find height 6, but only two x
  // values exist.
  ASSERT_EQ(spawns.size(), 4u) << "the third dragon runs past the end of fd_xposition and makes nothing";
  // For a fire column the y3posion entry is the x and the height is fixed at -8. It still uses up
  // an entry, so the first dragon reads 4.
  EXPECT_TRUE(near(spawns[0].position, {-2, -8, 0}));
  EXPECT_TRUE(near(spawns[1].position, {7, 4, 0}));
  EXPECT_TRUE(near(spawns[2].position, {8, 5, 0}));
  // Phase 4 begins at 0.5 + 2 = 2.5 s and its call comes 1 s later, at 3.5 s, just inside the 3.6
  // s run.
  EXPECT_TRUE(near(spawns[3].position, {25, -6, 0})) << "phase 4 reads y4posion";
  EXPECT_EQ(spawns[3].tag, "Enemy11");
}

TEST_F(LevelScriptTest, ZoneSixLogsItsClockAndShowsItsSceneryWithTheXTable) {
  load(R"(
[Script.Level6]
Enemy1 = "Foe"
Enemy16 = "Heavy"
Level6Obj = "Scenery"
clock_start = [0, 45, 189, 349]
phase1 = [{ at = 0.5, call = "Level6_2" }]
phase2 = [
  { at = 1, call = "Enemy11BX" },
  { at = 1, call = "Enemy16BX" },
]
y2posion = [5, 6]
x2posion = [3, 4]
)");
  start<game::Level6>();
  // The scenery stays hidden through phase 1 and is shown once phase 2 has begun at 0.5 s.
  EXPECT_FALSE(scenery->active_self());
  run_until(1.6);
  EXPECT_TRUE(scenery->active_self());
  // Phase 2 starts the clock at 45 when 0.5 s have passed, so it reaches 46 at 1.5 s.
  EXPECT_NEAR(logged_at("RTC:46"), 1.5, 1e-6);
  ASSERT_EQ(spawns.size(), 2u);
  // One index serves both tables, so the first call takes 3 with 5 and the second 4 with 6.
  EXPECT_TRUE(near(spawns[0].position, {3, 5, 0}));
  EXPECT_EQ(spawns[0].tag, "Enemy11");
  EXPECT_TRUE(near(spawns[1].position, {4, 6, 0}));
  EXPECT_EQ(spawns[1].tag, "Enemy");
}

// These faults must stop the load itself, before any script is built, and the message must lead to
// the place in the content file.
TEST(LevelDataErrors, NameTheFaultAndWhereItIs) {
  struct Case {
    const char* field;
    const char* where;
    const char* says;
  };
  const Case cases[] = {
      {"phase1 = [{ at = 1, call = \"Enemy99B\" }]", ":3:", "has no call named \"Enemy99B\""},
      // Names other zones know are still wrong here: zone 1 has neither this spawner nor that phase.
      {"phase1 = [\n  { at = 1, call = \"Enemy11B\" },\n  { at = 2, call = \"Enemy32B\" }]",
       ":5:", "Level1 has no call named \"Enemy32B\""},
      {"phase2 = [{ at = 150, call = \"Level2_3\" }]", ":3:", "Level1 has no call named \"Level2_3\""},
      {"phase1 = [{ at = 1, call = \"Enemy11B\", every = -1 }]", ":3:", "every must not be negative"},
      {"phase1 = [{ at = [1, 2], call = \"Enemy11B\", count = 3 }]", ":3:", "count must match"},
      {"phase1 = [{ at = -1, call = \"Enemy11B\" }]", ":3:", "times must be 0 s or later"},
      {"phase1 = [{ at = 1, call = \"Enemy11B\", when = 2 }]", ":3:", "unknown key \"when\""},
      {"phase1 = [{ call = \"Enemy11B\" }]", ":3:", "needs at = seconds"},
      {"tiles = [{ clock = 3, template = \"Nowhere\", position = [0, 0, 0] }]", ":3:", "Nowhere"},
      {"tiles = [{ clock = 3, template = \"Tile\" }]", ":3:", "needs position"},
      {"tiles = [{ clock = 0, template = \"Tile\", position = [0, 0, 0] }]", ":3:", "a whole second, 1 or more"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    engine::Engine e;
    engine::register_engine_behaviours(e.registry());
    game::register_behaviours(e.registry());
    const std::string text = std::string("[Tile]\n[Script.Level1]\n") + c.field + "\n";
    try {
      e.templates().load_templates_text(text, "zone.toml", e.registry());
      e.templates().resolve();
      // Reached when the faulty text loads without an exception, which would otherwise let the
      // case pass unnoticed.
      ADD_FAILURE() << "loaded";
    } catch (const engine::ContentError& err) {
      const std::string what = err.what();
      // The position must follow the file name directly, as in zone.toml:3:, so a bare number
      // elsewhere in the message does not satisfy it.
      EXPECT_NE(what.find(std::string("zone.toml") + c.where), std::string::npos) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
  }
}

}  // namespace
