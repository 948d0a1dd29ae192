// Zone 4 as shipped, run headless from its start to its boss with the ship invincible: every phase
// begins at its game time, each phase's spawns take their position table's entries in firing order
// with their templates, places and tags (phase 3's ice blocks tagged "Scene"), the cavern comes at
// its clock values and places, the check points and the music fall where they should, the boss
// comes 232 s in and the cavern stands still for it. The content check calls the zone complete. The
// boss killed at once cancels its escort and opens zone 5.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/content.h"
#include "app/session.h"
#include "engine/core/log.h"
#include "engine/platform/key_store.h"
#include "game/levels/level_scripts.h"
#include "game/menu/menu_start.h"
#include "game/play/game_ui.h"
#include "game/player/player_controller1.h"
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
using testing_support::Spawn;
using testing_support::Wave;

using ZoneRun = testing_support::TimelineRun;

// What the script's calls spawn (not the emplacements the tiles carry, nor what those release).
bool is_wave(const std::string& templ) {
  static const std::set<std::string> waves{"Enemy1",     "Enemy15",    "Enemy16",    "Enemy21",    "Enemy22",
                                           "Enemy23",    "Enemy24",    "Enemy3",     "Enemy32",    "Enemy71",
                                           "EnemyIce1",  "EnemyIceB1", "EnemyIceB2", "EnemyIceB3", "EnemyIceB4",
                                           "EnemyIceB5", "EnemyIceB6"};
  return waves.contains(templ);
}

ZoneRun run_zone4(double seconds, int music = 1) {
  ZoneRun out;
  testing_support::play_timeline<game::Level4>({.zone = 4, .music = music, .seconds = seconds}, out);
  return out;
}

// Phases begin at 0, 38, 152 and 231 s of game time.
constexpr double kPhaseStart[] = {0, 38, 152, 231, 1e9};

std::vector<Spawn> waves_of(const ZoneRun& run, int phase) {
  return testing_support::spawns_in_phase(run.spawns, kPhaseStart, phase, is_wave);
}

// Each wave as the zone's tables have it: times after the phase began, template, tag, heights (one
// per call, or one for all) at the x its spawner sends it in from.
Wave row(std::vector<double> at, const std::string& templ, const char* tag, const std::vector<float>& ys) {
  float x = 25;
  if (templ == "Enemy71" || templ == "EnemyIce1") x = 22;
  if (templ.rfind("EnemyIceB", 0) == 0) x = 19;
  return {std::move(at), templ, tag, testing_support::at_x(x, ys)};
}

const std::vector<Wave> kPhase1{
    row(every(3, 5, 0.4), "Enemy1", "Enemy11", {5}),
    row(every(6, 5, 0.4), "Enemy1", "Enemy12", {-6}),
    row(every(9, 5, 0.4), "Enemy1", "Enemy13", {8}),
    row(every(12, 5, 0.4), "Enemy1", "Enemy14", {-6}),
    row({14.6}, "Enemy71", "Enemy", {8}),
    row(every(14.8, 2, 0.4), "Enemy21", "Enemy", {6, 0}),
    row({15.4}, "Enemy71", "Enemy", {-7}),
    row(every(16, 5, 0.4), "Enemy15", "Enemy", {8}),
    row({17.8}, "Enemy71", "Enemy", {7}),
    row({18}, "Enemy16", "Enemy", {-7}),
    row({18.4}, "Enemy71", "Enemy", {0}),
    row({18.8}, "EnemyIce1", "Enemy", {3}),
    row(every(19, 5, 0.4), "Enemy15", "Enemy", {-3}),
    row({21}, "EnemyIce1", "Enemy", {7}),
    row(every(23, 5, 0.4), "Enemy15", "Enemy", {0}),
    row(every(25, 3, 0.5), "Enemy3", "Enemy", {-7, -4, 6}),
    row({27}, "Enemy71", "Enemy", {0}),
    row({28, 28.3, 28.6, 29, 29.3, 29.6}, "Enemy21", "Enemy", {7, 6, 5, -4, -3, -2}),
    row({30.2}, "Enemy71", "Enemy", {5}),
    row(every(31, 5, 0.4), "Enemy1", "Enemy11", {5}),
    row(every(33, 2, 0.5), "Enemy32", "Enemy", {9, -4}),
    row({34}, "EnemyIce1", "Enemy", {-5}),
    row(every(34.5, 2, 0.5), "Enemy71", "Enemy", {4, 0}),
    row(every(35.2, 4, 0.2), "Enemy23", "Enemy", {-5}),
    row(every(36.2, 4, 0.2), "Enemy24", "Enemy", {5}),
};
const std::vector<Wave> kPhase2{
    row({100, 103, 107, 109, 110}, "EnemyIce1", "Enemy", {0, 3, -3, 0, 2}),
};
const std::vector<Wave> kPhase3{
    row({1}, "EnemyIceB1", "Scene", {7}),          row({4}, "EnemyIceB3", "Scene", {10}),
    row({10.5}, "EnemyIceB2", "Scene", {-2}),      row({12.5}, "EnemyIceB4", "Scene", {-10}),
    row({16}, "EnemyIceB3", "Scene", {8}),         row({18}, "EnemyIceB5", "Scene", {0}),
    row({19}, "EnemyIceB1", "Scene", {7}),         row({19.3}, "EnemyIceB2", "Scene", {-2}),
    row({22, 23}, "EnemyIceB5", "Scene", {7, -5}), row({24, 26}, "EnemyIceB6", "Scene", {3, -5}),
    row({28}, "EnemyIceB3", "Scene", {3}),         row({30, 33}, "EnemyIceB2", "Scene", {-2}),
    row({36}, "EnemyIceB1", "Scene", {7}),         row({39}, "EnemyIceB3", "Scene", {5}),
    row({42}, "EnemyIceB4", "Scene", {-5}),        row({44}, "EnemyIceB6", "Scene", {8}),
    row({45}, "EnemyIceB2", "Scene", {-3}),        row({47}, "EnemyIceB5", "Scene", {0}),
    row({52}, "EnemyIceB6", "Scene", {-3}),        row({53}, "EnemyIceB2", "Scene", {5}),
    row({55}, "EnemyIceB4", "Scene", {-3}),        row({56, 58, 60}, "EnemyIceB6", "Scene", {7, 0, -5}),
    row({62}, "EnemyIceB5", "Scene", {3}),         row({67}, "EnemyIceB3", "Scene", {10}),
    row({67.5}, "EnemyIceB4", "Scene", {-2}),      row({70}, "EnemyIceB5", "Scene", {-1}),
    row({73.5}, "EnemyIceB4", "Scene", {-3}),      row({75, 76}, "EnemyIceB5", "Scene", {-4, 6}),
};
const std::vector<Wave> kPhase4{
    row(every(2, 5, 0.4), "Enemy1", "Enemy11", {5}),
    row(every(5, 5, 0.4), "Enemy1", "Enemy12", {-6}),
    row({7, 8}, "Enemy22", "Enemy", {0, 5}),
};

std::vector<Spawn> expected(const std::vector<Wave>& waves, int phase) {
  return testing_support::in_firing_order(waves, kPhaseStart[phase - 1]);
}

void phases_check_points_and_music_at_their_game_times(const ZoneRun& run) {
  EXPECT_EQ(run.warnings, 0);
  const std::pair<const char*, double> lines[] = {
      {"Level4_1 Started", 0},   {"Backgroud Music Start", 0}, {"Level4_2 Started", 38},  {"Check Point 2", 152},
      {"Level4_3 Started", 152}, {"Level4_4 Started", 231},    {"Boss Music Start", 231}, {"Check Point 3", 232},
  };
  for (const auto& [message, at] : lines) EXPECT_NEAR(logged_at(run, message), at, 1e-6) << message;
  EXPECT_LT(line_index(run, "Check Point 2"), line_index(run, "Level4_3 Started"))
      << "logged as phase 3 begins, just before its start line";
  EXPECT_LT(line_index(run, "Level4_4 Started"), line_index(run, "Check Point 3"));
}

void each_phase_takes_every_entry_of_its_table_in_firing_order(const ZoneRun& run) {
  const std::vector<Wave>* phases[] = {&kPhase1, &kPhase2, &kPhase3, &kPhase4};
  const size_t sizes[] = {73, 5, 34, 12};
  for (int p = 1; p <= 4; ++p) {
    SCOPED_TRACE("phase " + std::to_string(p));
    const std::vector<Spawn> want = expected(*phases[p - 1], p);
    ASSERT_EQ(want.size(), sizes[p - 1]);
    ASSERT_NO_FATAL_FAILURE(testing_support::expect_same_spawns(waves_of(run, p), want));
  }
  // Phase 2's last frost wraith comes 4 s before phase 3 begins.
  EXPECT_NEAR(waves_of(run, 2).back().time, 152 - 4, 1e-6);
}

void the_cavern_comes_at_its_clock_values_and_places(const ZoneRun& run) {
  struct Tile {
    int clock;
    const char* templ;
    vec3 position;
  };
  const Tile want[] = {
      {42, "Tile_Ice1", {29, -7.5f, 0}}, {44, "Tile_Ice2", {31, 11, 0}},    {55, "Tile_Ice3", {30, 0, 0}},
      {66, "Tile_Ice2", {35, 11, 0}},    {70, "Tile_Ice1", {34, -7.5f, 0}}, {87, "Tile_Ice4", {32, 0, 0}},
      {98, "Tile_Ice5", {38, 0, 0}},     {119, "Tile_Ice1", {33, -7, 0}},   {120, "Tile_Ice2", {38, 11, 0}},
  };
  std::vector<Spawn> tiles;
  std::copy_if(run.spawns.begin(), run.spawns.end(), std::back_inserter(tiles),
               [](const Spawn& s) { return s.templ.rfind("Tile_", 0) == 0; });
  ASSERT_EQ(tiles.size(), std::size(want));
  for (size_t i = 0; i < tiles.size(); ++i) {
    SCOPED_TRACE(want[i].templ);
    EXPECT_EQ(tiles[i].templ, want[i].templ);
    // All in phase 2: clock minus its clock start (41), from its start in game time (38 s).
    EXPECT_NEAR(tiles[i].time, 38 + (want[i].clock - 41), 1e-6);
    EXPECT_TRUE(near(tiles[i].position, want[i].position));
    EXPECT_EQ(tiles[i].tag, "Scene");
    EXPECT_TRUE(testing_support::same_rotation(tiles[i].rotation, engine::quat(1, 0, 0, 0)));
  }
  // Each tile's generator hangs its guns on it as the tile starts, in the frame after it is laid.
  const auto guns_at = [&](double t) {
    return std::count_if(run.spawns.begin(), run.spawns.end(), [&](const Spawn& s) {
      return s.time > t && s.time < t + 0.05 && s.templ.rfind("EnemyGun", 0) == 0 && s.tag == "Enemy";
    });
  };
  const std::pair<double, long> guns[] = {{39, 3}, {41, 2}, {52, 4}, {84, 4}, {95, 2}};
  for (const auto& [t, n] : guns) EXPECT_EQ(guns_at(t), n) << "guns laid at " << t;
}

void the_boss_comes_232_s_in_and_the_cavern_stands_still_for_it(const ZoneRun& run) {
  std::optional<Spawn> boss;
  for (const Spawn& s : run.spawns)
    if (s.templ == "L4_Boss") boss = s;
  ASSERT_TRUE(boss);
  EXPECT_NEAR(boss->time, 232, 1e-6);
  EXPECT_TRUE(near(boss->position, {21, 0, 0}));
  EXPECT_EQ(boss->tag, "Enemy");
  EXPECT_NEAR(run.ground_stopped_at, 232, 1e-6) << "the cavern scrolls through phases 1 to 3";
}

TEST(Zone4Timeline, FromItsStartToItsBoss) {
  const ZoneRun run = run_zone4(240);
  ASSERT_TRUE(run.booted);
  TIMELINE_CHECK(phases_check_points_and_music_at_their_game_times, run);
  TIMELINE_CHECK(each_phase_takes_every_entry_of_its_table_in_firing_order, run);
  TIMELINE_CHECK(the_cavern_comes_at_its_clock_values_and_places, run);
  TIMELINE_CHECK(the_boss_comes_232_s_in_and_the_cavern_stands_still_for_it, run);
}

TEST(Zone4Timeline, TheContentCheckCallsItComplete) {
  const std::vector<std::string> problems = app::zone_problems(4);
  EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST(Zone4TimelineMusicOff, LogsBothMusicsStopped) {
  const ZoneRun silent = run_zone4(231.5, 0);
  ASSERT_TRUE(silent.booted);
  EXPECT_NEAR(logged_at(silent, "Backgroud Music Stop"), 0, 1e-6);
  EXPECT_NEAR(logged_at(silent, "Boss Music Stop"), 231, 1e-6);
  EXPECT_EQ(logged_at(silent, "Backgroud Music Start"), -1);
  EXPECT_EQ(logged_at(silent, "Boss Music Start"), -1);
}

// The shortcut into phase 4: the boss comes at once, 1 s in; killed there, before its escort, it
// leaves no wave to come, and the controller opens zone 5 and loads it 3 s later.
class Zone4BossDeathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session = testing_support::boot_invincible_zone(data.path(), 4, 4);
    ASSERT_TRUE(session);
    capture = std::make_unique<engine::LogCapture>(engine().log());
    testing_support::record_spawns(engine(), spawns);
  }
  void TearDown() override {
    game::run_state.menu.which_zone = game::run_state.menu.play_zone = 1;
    game::run_state.score.Score = 0;
    game::run_state.ui.scense_stop = false;
  }
  engine::Engine& engine() { return session->engine(); }
  engine::GameObject* find(const std::string& templ) { return testing_support::find_root(engine(), templ); }

  testing_support::TempDir data;
  std::unique_ptr<app::Session> session;
  std::unique_ptr<engine::LogCapture> capture;
  std::vector<Spawn> spawns;
};

TEST_F(Zone4BossDeathTest, KilledBeforeItsEscortItCancelsItAndOpensZoneFive) {
  engine().run_seconds(1.5, 1.0 / 60.0);
  engine::GameObject* boss = find("L4_Boss");
  ASSERT_NE(boss, nullptr) << "the boss comes 1 s into phase 4";
  EXPECT_TRUE(game::run_state.ui.scense_stop);
  auto* hp = boss->get_component<game::DamageManager>();
  ASSERT_NE(hp, nullptr);
  EXPECT_GT(hp->HP, 3000) << "a fight of under a minute for a ship with its power-ups, not a few seconds";
  auto* ship = engine().find_object_of_type<game::PlayerController1>();
  ASSERT_NE(ship, nullptr);
  hp->ApplyDamage(hp->HP, &ship->game_object());
  const double killed_at = engine().time().time();
  engine().run_seconds(1.0, 1.0 / 60.0);
  EXPECT_EQ(find("L4_Boss"), nullptr);
  EXPECT_NE(find("L4_BossBlast"), nullptr);
  EXPECT_EQ(engine().store().get_int("which_zone", 0), 5);
  EXPECT_EQ(engine().store().get_int("play_zone", 0), 5);

  engine().run_seconds(8.0, 1.0 / 60.0);  // past the escort's times, and the reload 3 s after the death
  // Until the reload: what comes after it is zone 5's own first waves.
  for (const Spawn& s : spawns) {
    if (s.time > killed_at && s.time < killed_at + 3.0) {
      EXPECT_NE(s.templ, "Enemy1") << "no escort formation after the boss died";
      EXPECT_NE(s.templ, "Enemy22") << "no escort mine after the boss died";
    }
  }
  auto* ui = engine().find_object_of_type<game::GameUI>();
  ASSERT_NE(ui, nullptr);
  EXPECT_TRUE(ui->game_object().get_component<game::Level5>()->enabled()) << "the scene reloaded into zone 5";
  EXPECT_FALSE(ui->game_object().get_component<game::Level4>()->enabled());
  EXPECT_EQ(capture->count_at_least(engine::LogLevel::warning), 0);
}

}  // namespace
