// Zone 7, the Core, as shipped, run headless from its start to past its boss with nobody flying an
// invincible ship: every phase begins at its game time, each phase's waves take their position
// table's entries in firing order with their templates, positions and tags (phase 2 from both x and
// y tables), the zone clock only logs, the Core is placed hidden and shows as phase 2 begins, the
// check points and music fall where they should, and the boss comes 358 s after the start, far
// right and low, its escorts after it. Then the boss's death: it ends the zone, cancels the escorts
// still due and reloads the game scene into zone 1 with every zone open.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/content.h"
#include "app/session.h"
#include "engine/core/log.h"
#include "engine/platform/key_store.h"
#include "game/levels/level_scripts.h"
#include "game/play/game_manager.h"
#include "game/play/game_ui.h"
#include "game/player/player_controller1.h"
#include "game/state/run_state.h"
#include "game/weapons/damage_manager.h"
#include "helpers/game_frame.h"
#include "helpers/math_asserts.h"
#include "helpers/temp_dir.h"
#include "helpers/zone_timeline.h"

namespace {

using engine::vec3;
using testing_support::every;
using testing_support::line_index;
using testing_support::logged_at;
using testing_support::near;
using testing_support::points;
using testing_support::Spawn;
using testing_support::Wave;

constexpr double kStep = testing_support::kFrameStep;

struct ZoneRun : testing_support::TimelineRun {
  double core_shown_at = -1;  // game time of the first frame that ended with Level7Obj showing
  bool core_placed = false;   // Level7Obj stood in the scene from the first frame
  // How near each warden of phase 2 came to the ship, which nobody flies: they lunge at it from
  // whichever side they come.
  std::vector<float> warden_closest;
  // The script's tables as the content gave them.
  std::vector<float> yposion, y2posion, x2posion, y3posion, y4posion;
};

// The templates the script's wave calls spawn.
bool is_wave(const std::string& templ) {
  static const std::vector<std::string> waves{"Enemy1",  "Enemy15", "Enemy16", "Enemy22", "Enemy23", "Enemy24",
                                              "Enemy3",  "Enemy32", "Enemy71", "EnemyB1"};
  return std::find(waves.begin(), waves.end(), templ) != waves.end();
}

engine::GameObject* named(engine::Engine& e, const std::string& name) {
  for (engine::GameObject* o : e.objects())
    if (o->name() == name && !o->parent()) return o;
  return nullptr;
}

ZoneRun run_zone7(double seconds, int music = 1, int phase = 1) {
  ZoneRun out;
  struct Watched {
    engine::ObjectHandle handle;
    size_t index;
  };
  std::vector<Watched> wardens;
  testing_support::TimelinePlay play{.zone = 7, .phase = phase, .music = music, .seconds = seconds};
  play.on_spawn = [&](engine::Engine& e, const engine::GameObject& obj, const engine::Template& t) {
    if (t.name == "EnemyB1" && e.time().time() > 46 && e.time().time() < 192) {
      wardens.push_back({obj.handle(), out.warden_closest.size()});
      out.warden_closest.push_back(1e9f);
    }
  };
  bool first = true;
  play.after_frame = [&](engine::Engine& e) {
    engine::GameObject* core = named(e, "Level7Obj");
    if (first) {
      out.core_placed = core != nullptr;
      if (const auto* script = e.find_object_of_type<game::Level7>()) {
        out.yposion = script->yposion;
        out.y2posion = script->y2posion;
        out.x2posion = script->x2posion;
        out.y3posion = script->y3posion;
        out.y4posion = script->y4posion;
      }
      first = false;
    }
    if (core && core->active_self() && out.core_shown_at < 0) out.core_shown_at = e.time().time();
    if (const auto* ship = e.find_object_of_type<game::PlayerController1>()) {
      const vec3 at = ship->game_object().position();
      for (const Watched& w : wardens) {
        if (const engine::GameObject* warden = e.get(w.handle)) {
          const vec3 d = warden->position() - at;
          out.warden_closest[w.index] = std::min(out.warden_closest[w.index], std::hypot(d.x, d.y));
        }
      }
    }
    return true;
  };
  testing_support::play_timeline<game::Level7>(play, out);
  return out;
}

// Phases begin at 0, 46, 192 and 357 s of game time.
constexpr double kPhaseStart[] = {0, 46, 192, 357, 1e9};

std::vector<Spawn> waves_of(const ZoneRun& run, int phase) {
  return testing_support::spawns_in_phase(run.spawns, kPhaseStart, phase, is_wave);
}

// Rows of phases 1, 3 and 4: x 25, or 22 for the shards and wardens; y one per call or one for all.
Wave row(std::vector<double> at, const std::string& templ, const char* tag, const std::vector<float>& ys) {
  const float x = templ == "Enemy71" || templ == "EnemyB1" ? 22.0f : 25.0f;
  return {std::move(at), templ, tag, testing_support::at_x(x, ys)};
}

const std::vector<Wave> kPhase1{
    row(every(4, 5, 0.4), "Enemy1", "Enemy11", {7}),
    row(every(7, 5, 0.3), "Enemy1", "Enemy12", {-6}),
    row(every(10, 5, 0.3), "Enemy1", "Enemy11", {0}),
    row(every(12, 5, 0.5), "Enemy1", "Enemy14", {-5}),
    row(every(14.6, 2, 0.2), "EnemyB1", "Enemy", {9, -9}),
    row(every(15.2, 2, 0.2), "Enemy24", "Enemy", {0, -7}),
    row(every(16, 5, 0.4), "Enemy15", "Enemy", {8}),
    row({17.8}, "Enemy23", "Enemy", {7}),
    row({18}, "EnemyB1", "Enemy", {-7}),
    row({18.4}, "Enemy24", "Enemy", {0}),
    row({18.8, 19, 19.4}, "Enemy15", "Enemy", {3, -3, -3}),
    row({19.8}, "Enemy71", "Enemy", {-3}),
    row({20.2}, "EnemyB1", "Enemy", {-3}),
    row({20.6}, "Enemy71", "Enemy", {-3}),
    row(every(21, 2, 2), "Enemy16", "Enemy", {7, 0}),
    row(every(23.4, 2, 0.4), "Enemy15", "Enemy", {0}),
    row(every(24.2, 2, 0.4), "Enemy16", "Enemy", {0}),
    row(every(25, 3, 0.5), "Enemy3", "Enemy", {-7, -4, 6}),
    row({27, 28, 28.3, 28.6}, "Enemy16", "Enemy", {0, 7, 6, 5}),
    row({29}, "Enemy24", "Enemy", {-4}),
    row({29.3}, "EnemyB1", "Enemy", {-3}),
    row(every(29.6, 2, 0.6), "Enemy24", "Enemy", {-2, 5}),
    row(every(31, 5, 0.4), "Enemy1", "Enemy11", {5}),
    row(every(33, 3, 0.5), "Enemy16", "Enemy", {0, 0, 8}),
    row({34.5}, "EnemyB1", "Enemy", {6}),
    row({35}, "Enemy16", "Enemy", {0}),
    row(every(35.2, 5, 0.2), "Enemy1", "Enemy12", {-4, -2, -3, -2, -1}),
    row({36.5}, "Enemy32", "Enemy", {0}),
    row({37}, "Enemy71", "Enemy", {1}),
    row({37.8}, "EnemyB1", "Enemy", {0}),
    row(every(38, 2, 0.4), "Enemy15", "Enemy", {0}),
    row({38.8}, "Enemy71", "Enemy", {0}),
    row(every(39.5, 2, 0.3), "Enemy15", "Enemy", {0}),
    row({40.2}, "Enemy71", "Enemy", {8}),
    row({40.6}, "Enemy32", "Enemy", {6}),
    row({40.9}, "Enemy16", "Enemy", {4}),
    row(every(41.8, 2, 0.4), "Enemy32", "Enemy", {2, 1}),
    row({42.8}, "EnemyB1", "Enemy", {3}),
    row({43.6}, "Enemy32", "Enemy", {5}),
    row({44}, "Enemy22", "Enemy", {7}),
};
// Phase 2 places every call by both tables: from the left, the right, the top and the bottom.
const std::vector<Wave> kPhase2{
    {every(3, 2, 2), "EnemyB1", "Enemy", points({{-16, 2}})},
    {every(40, 2, 2), "EnemyB1", "Enemy", points({{22, 6}, {22, -6}})},
    {every(47, 2, 2), "EnemyB1", "Enemy", points({{0, 12}, {4, -12}})},
    {every(54, 2, 3), "EnemyB1", "Enemy", points({{22, 8}, {22, -8}})},
    {{61, 64, 67, 68, 70}, "EnemyB1", "Enemy", points({{-16, 0}, {22, 4}, {22, -4}, {22, 7}, {22, -7}})},
    {{74}, "EnemyB1", "Enemy", points({{-16, 0}})},
    {{78}, "EnemyB1", "Enemy", points({{-16, 6}})},
    {{83}, "EnemyB1", "Enemy", points({{-16, -6}})},
    {every(86, 5, 0.5), "Enemy16", "Enemy", points({{22, -7}})},
    {every(90, 5, 0.5), "Enemy16", "Enemy", points({{22, 9}})},
    {every(100, 5, 0.5), "Enemy16", "Enemy", points({{22, 9}})},
    {every(106, 5, 0.5), "Enemy16", "Enemy", points({{22, -7}})},
    {every(114, 5, 0.5), "Enemy16", "Enemy", points({{22, 9}})},
    {every(120, 5, 0.5), "Enemy16", "Enemy", points({{22, 9}})},
    {every(130, 5, 0.5), "Enemy16", "Enemy", points({{22, 9}})},
    {every(136, 5, 0.5), "Enemy16", "Enemy", points({{22, -7}})},
    {every(140, 5, 0.4), "Enemy1", "Enemy11", points({{25, -7}})},
    {every(143, 5, 0.3), "Enemy1", "Enemy12", points({{25, 9}})},
    {{145}, "Enemy22", "Enemy", points({{25, 0}})},
};
const std::vector<Wave> kPhase3{row({160, 163, 164}, "EnemyB1", "Enemy", {6, 2, -6})};
const std::vector<Wave> kPhase4{row({15}, "EnemyB1", "Enemy", {0}),  row({25}, "EnemyB1", "Enemy", {-8}),
                                row({30}, "EnemyB1", "Enemy", {8}),  row({40}, "EnemyB1", "Enemy", {6}),
                                row({50}, "EnemyB1", "Enemy", {-8})};

std::vector<Spawn> expected(const std::vector<Wave>& waves, int phase) {
  return testing_support::in_firing_order(waves, kPhaseStart[phase - 1]);
}

void phases_check_points_clock_and_music_at_their_game_times(const ZoneRun& run) {
  EXPECT_EQ(run.warnings, 0);
  const std::pair<const char*, double> lines[] = {
      {"Level7_1 Started", 0},   {"Backgroud Music Start", 0}, {"Level7_2 Started", 46},
      {"Check Point 2", 192},    {"Level7_3 Started", 192},    {"Level7_4 Started", 357},
      {"Boss Music Start", 357}, {"Check Point 3", 357},
  };
  for (const auto& [message, at] : lines) EXPECT_NEAR(logged_at(run, message), at, 1e-6) << message;
  EXPECT_LT(line_index(run, "Level7_1 Started"), line_index(run, "Backgroud Music Start"));
  EXPECT_LT(line_index(run, "Check Point 2"), line_index(run, "Level7_3 Started")) << "just before phase 3's line";
  EXPECT_LT(line_index(run, "Level7_4 Started"), line_index(run, "Check Point 3")) << "right after phase 4's line";

  // The zone clock: one line a second, from each phase's clock start (0, 45, 189, 349).
  int ticks = 0;
  for (const auto& entry : run.log) {
    if (entry.message.rfind("RTC:", 0) != 0) continue;
    ++ticks;
    const double t = entry.time;
    const int phase = t <= 46 + 1e-6 ? 1 : t <= 192 + 1e-6 ? 2 : t <= 357 + 1e-6 ? 3 : 4;
    const double starts[] = {0, 45, 189, 349};
    const long clock = std::lround(starts[phase - 1] + (t - kPhaseStart[phase - 1]));
    EXPECT_EQ(entry.message, "RTC:" + std::to_string(clock)) << "at " << t;
  }
  EXPECT_EQ(ticks, 407) << "a tick each second";
  // A phase's clock start is not where the last one's clock had got to, so some values come twice:
  // 46 as phase 1 ends and again once phase 2 has set the clock back to 45; 350 late in phase 3 and
  // again 1 s into phase 4, as the boss comes.
  const auto times_of = [&](const std::string& message) {
    std::vector<double> t;
    for (const auto& entry : run.log)
      if (entry.message == message) t.push_back(std::round(entry.time * 1000) / 1000);
    return t;
  };
  EXPECT_EQ(times_of("RTC:46"), (std::vector<double>{46, 47}));
  EXPECT_EQ(times_of("RTC:350"), (std::vector<double>{353, 358}));
}

void each_phase_takes_every_entry_of_its_tables_in_firing_order(const ZoneRun& run) {
  const std::vector<const std::vector<Wave>*> phases{&kPhase1, &kPhase2, &kPhase3, &kPhase4};
  const std::vector<const std::vector<float>*> tables{&run.yposion, &run.y2posion, &run.y3posion, &run.y4posion};
  const size_t sizes[] = {86, 67, 3, 5};
  ASSERT_EQ(run.x2posion.size(), 67u);
  for (int p = 1; p <= 4; ++p) {
    SCOPED_TRACE("phase " + std::to_string(p));
    const std::vector<Spawn> got = waves_of(run, p);
    const std::vector<Spawn> want = expected(*phases[static_cast<size_t>(p - 1)], p);
    const std::vector<float>& table = *tables[static_cast<size_t>(p - 1)];
    ASSERT_EQ(want.size(), sizes[p - 1]);
    ASSERT_EQ(table.size(), sizes[p - 1]);
    ASSERT_NO_FATAL_FAILURE(testing_support::expect_same_spawns(got, want));
    for (size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE("entry " + std::to_string(i));
      // The i-th spawn of the phase took entry i of its table (and of x2posion in phase 2).
      EXPECT_FLOAT_EQ(got[i].position.y, table[i]);
      if (p == 2) {
        EXPECT_FLOAT_EQ(got[i].position.x, run.x2posion[i]);
      }
    }
  }
  // Phase 2's first two wardens, at 3 and 5 s, both come from the left at (-16, 2).
  const std::vector<Spawn> second = waves_of(run, 2);
  EXPECT_TRUE(near(second[0].position, {-16, 2, 0}) && near(second[1].position, {-16, 2, 0}));
  // Each warden of phase 2, from the left, the right, the top or the bottom, lunged at the ship.
  ASSERT_EQ(run.warden_closest.size(), 16u);
  for (size_t i = 0; i < run.warden_closest.size(); ++i) EXPECT_LT(run.warden_closest[i], 1.0f) << "warden " << i;
  // Phase 3 spawns only in its last 5 s: 1 to 5 s before phase 4 begins.
  for (const Spawn& s : waves_of(run, 3)) {
    EXPECT_GE(kPhaseStart[3] - s.time, 1 - 1e-6);
    EXPECT_LE(kPhaseStart[3] - s.time, 5 + 1e-6);
  }
}

void the_zone_lays_no_ground_and_the_core_shows_as_phase_two_begins(const ZoneRun& run) {
  for (const Spawn& s : run.spawns) EXPECT_NE(s.templ.rfind("Tile_", 0), 0u) << s.templ;
  std::vector<Spawn> scenery;
  for (const Spawn& s : run.spawns)
    if (s.templ == "Level7Obj" || s.templ == "Z7_Sky") scenery.push_back(s);
  ASSERT_EQ(scenery.size(), 2u) << "the sky and the Core, each once";
  for (const Spawn& s : scenery) EXPECT_NEAR(s.time, 0, 1e-6) << s.templ << " is placed as the zone starts";
  EXPECT_TRUE(run.core_placed);
  EXPECT_NEAR(run.core_shown_at, 46, 1e-6) << "hidden through phase 1, shown as phase 2 begins";
}

void the_boss_comes_358_seconds_in_far_right_and_low(const ZoneRun& run) {
  std::optional<Spawn> boss;
  for (const Spawn& s : run.spawns)
    if (s.templ == "L7_Boss") boss = s;
  ASSERT_TRUE(boss);
  EXPECT_NEAR(boss->time, 358, 1e-6) << "46 + 146 + 165 + 1 s";
  EXPECT_TRUE(near(boss->position, {42, -9, 0}));
  EXPECT_EQ(boss->tag, "Enemy");
}

TEST(Zone7Timeline, FromItsStartToItsBossAndEscorts) {
  const ZoneRun run = run_zone7(407.5);
  ASSERT_TRUE(run.booted);
  TIMELINE_CHECK(phases_check_points_clock_and_music_at_their_game_times, run);
  TIMELINE_CHECK(each_phase_takes_every_entry_of_its_tables_in_firing_order, run);
  TIMELINE_CHECK(the_zone_lays_no_ground_and_the_core_shows_as_phase_two_begins, run);
  TIMELINE_CHECK(the_boss_comes_358_seconds_in_far_right_and_low, run);
}

TEST(Zone7Timeline, TheContentCheckReportsTheZoneComplete) {
  const std::vector<std::string> problems = app::zone_problems(7);
  EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST(Zone7TimelineShortcut, PhaseFourBringsTheBossAtOnceWithTheCoreUpAndMusicOff) {
  const ZoneRun run = run_zone7(1.5, 0, 4);
  ASSERT_TRUE(run.booted);
  EXPECT_EQ(run.warnings, 0);
  EXPECT_EQ(logged_at(run, "Level7_1 Started"), -1);
  EXPECT_NEAR(logged_at(run, "Level7_4 Started"), 0, 1e-6);
  EXPECT_NEAR(logged_at(run, "Check Point 3"), 0, 1e-6);
  EXPECT_NEAR(logged_at(run, "Backgroud Music Stop"), 0, 1e-6);
  EXPECT_NEAR(logged_at(run, "Boss Music Stop"), 0, 1e-6);
  EXPECT_EQ(logged_at(run, "Boss Music Start"), -1);
  EXPECT_GE(run.core_shown_at, 0);
  EXPECT_LE(run.core_shown_at, kStep) << "the Core stands as phase 2 would have left it";
  const auto boss = std::find_if(run.spawns.begin(), run.spawns.end(), [](const Spawn& s) { return s.templ == "L7_Boss"; });
  ASSERT_NE(boss, run.spawns.end());
  EXPECT_NEAR(boss->time, 1, 1e-6);
}

// The boss in the real game scene, reached by the shortcut: it glides into place, and its death ends
// the last zone: the escorts still due never come, the run is saved with every zone open, and 3 s
// later the game scene starts over at zone 1 with the score carried.
class Boss7DefeatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::run_state.menu.which_zone = 7;
    game::run_state.menu.play_zone = 7;
    session = std::make_unique<app::Session>(testing_support::invincible_zone_options(data.path(), 7, 4));
    capture = std::make_unique<engine::LogCapture>(session->engine().log());
    std::ostringstream err;
    ASSERT_LT(session->boot(err), 0) << err.str();
    testing_support::record_spawns(engine(), spawns);
  }
  void TearDown() override {
    game::run_state.score.Score = 0;
    game::run_state.menu.which_zone = game::run_state.menu.play_zone = 1;
  }
  engine::Engine& engine() { return session->engine(); }
  engine::GameObject* boss() { return testing_support::find_root(engine(), "L7_Boss"); }
  int spawned(const std::string& templ, double after) const {
    return static_cast<int>(std::count_if(spawns.begin(), spawns.end(),
                                          [&](const Spawn& s) { return s.templ == templ && s.time > after; }));
  }

  testing_support::TempDir data;
  std::unique_ptr<app::Session> session;
  std::unique_ptr<engine::LogCapture> capture;
  std::vector<Spawn> spawns;
};

TEST_F(Boss7DefeatTest, ItsDeathCancelsTheEscortsAndReturnsThePlayerToZoneOne) {
  engine().run_seconds(8.5, kStep);  // spawned at 1 s, 7 s to glide into place
  engine::GameObject* b = boss();
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(near(b->position(), {21, -9, 0})) << "in place at x 21, as low as it came";
  engine().run_seconds(5.0, kStep);  // 13.5 s: firing, its first escort due at 15 s
  EXPECT_GT(spawned("Z7_EyeLaser", 0) + spawned("Z7_Plasma", 0), 0) << "it fires once in place";

  auto* keeper = engine().find_object_of_type<game::GameManager>();
  ASSERT_NE(keeper, nullptr);
  keeper->AddScore(1000);
  auto* pc = engine().find_object_of_type<game::PlayerController1>();
  ASSERT_NE(pc, nullptr);
  auto* hp = b->get_component<game::DamageManager>();
  ASSERT_NE(hp, nullptr);
  hp->ApplyDamage(10, &pc->game_object());
  EXPECT_GT(b->flash, 0.0f) << "a hit flashes the head";
  hp->ApplyDamage(hp->HP, &pc->game_object());
  const double died = engine().time().time();
  engine().frame(kStep);
  EXPECT_EQ(boss(), nullptr);

  engine::KeyStore& store = engine().store();
  EXPECT_EQ(store.get_int("which_zone", 0), 1) << "after the seventh boss, zone 1";
  EXPECT_EQ(store.get_int("play_zone", 0), 8) << "every zone open";
  EXPECT_EQ(store.get_int("score", 0), 31000);

  engine().run_seconds(2.5, kStep);  // the escort due at 15 s never comes
  EXPECT_EQ(spawned("EnemyB1", died), 0);
  engine().run_seconds(1.0, kStep);  // the reload falls due 3 s after the death
  auto* ui = engine().find_object_of_type<game::GameUI>();
  ASSERT_NE(ui, nullptr);
  EXPECT_TRUE(ui->game_object().get_component<game::Level1>()->enabled());
  EXPECT_FALSE(ui->game_object().get_component<game::Level7>()->enabled());
  EXPECT_EQ(game::run_state.score.Score, 31000) << "the score carried into zone 1";
  const std::vector<engine::LogEntry> lines = capture->entries();
  const auto started = std::find_if(lines.begin(), lines.end(),
                                    [](const engine::LogEntry& l) { return l.message == "Level1_1 Started"; });
  ASSERT_NE(started, lines.end());
  EXPECT_NEAR(started->time, died + 3, 0.05);
  EXPECT_EQ(capture->count_at_least(engine::LogLevel::warning), 0);
}

}  // namespace
