// Zone 6 as shipped, run headless from its start to its boss with the ship invincible: every phase
// begins at its game time, each phase's waves take their table's entries in firing order with their
// tags (phase 2 placing each enemy at its pair of x2posion and y2posion, along the top, the bottom
// and the right edge), the bonus pod comes as the zone starts and the orbital ring shows as phase 2
// begins, the zone clock only logs its value, the check points and music fall where they should,
// the boss comes 357 s in and its death cancels the escort still to come and opens zone 7. The
// shortcut straight into the boss phase, with the music switched off.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/content.h"
#include "engine/core/log.h"
#include "engine/platform/key_store.h"
#include "game/levels/level_scripts.h"
#include "game/player/player_controller1.h"
#include "game/weapons/damage_manager.h"
#include "helpers/math_asserts.h"
#include "helpers/zone_timeline.h"

namespace {

using engine::vec3;
using testing_support::at_x;
using testing_support::every;
using testing_support::line_index;
using testing_support::logged_at;
using testing_support::near;
using testing_support::points;
using testing_support::Spawn;
using testing_support::Wave;

// Phases begin at 0, 45, 191 and 356 s of game time; the boss 1 s into the fourth.
constexpr double kPhaseStart[] = {0, 45, 191, 356, 1e9};
constexpr double kBossAt = 357;
constexpr double kKillAt = 366;  // after the first escort mine (364 s), before the others

struct ZoneRun : testing_support::TimelineRun {
  bool ring_placed_hidden = false;  // Level6Obj stood in the scene, hidden, as the zone began
  double ring_shown_at = -1;
  bool boss_killed = false;
  bool zone7_running = false;
  int which_zone_stored = 0;
};

bool is_wave(const std::string& templ) {
  static const std::vector<std::string> waves{"Enemy1", "Enemy15", "Enemy16", "Enemy21", "Enemy22",
                                              "Enemy3", "Enemy32", "Enemy71", "EnemyW1"};
  return std::find(waves.begin(), waves.end(), templ) != waves.end();
}

engine::GameObject* named(engine::Engine& e, const std::string& name) {
  for (engine::GameObject* o : e.objects())
    if (o->name() == name) return o;
  return nullptr;
}

// From the zone's start to 3.5 s after its boss has been shot down at kKillAt (or to `seconds`).
ZoneRun run_zone6(double seconds, int phase = 1, int music = 1) {
  ZoneRun out;
  double kill_at = -1;
  bool ring_seen = false;
  testing_support::TimelinePlay play{.zone = 6, .phase = phase, .music = music, .seconds = seconds};
  play.after_frame = [&](engine::Engine& e) {
    if (engine::GameObject* ring = named(e, "Level6Obj"); ring && !ring_seen) {
      ring_seen = true;
      out.ring_placed_hidden = !ring->active_self() && e.time().time() < 0.1;
    }
    if (const auto* script = e.find_object_of_type<game::Level6>(); script && script->enabled()) {
      if (engine::GameObject* ring = named(e, "Level6Obj"); ring && ring->active_self() && out.ring_shown_at < 0)
        out.ring_shown_at = e.time().time();
    }
    if (!out.boss_killed && e.time().time() >= kKillAt - 1e-6 && phase == 1) {
      engine::GameObject* boss = testing_support::find_root(e, "L6_Boss");
      auto* hp = boss ? boss->get_component<game::DamageManager>() : nullptr;
      auto* ship = e.find_object_of_type<game::PlayerController1>();
      if (hp && ship) {
        hp->ApplyDamage(hp->HP, &ship->game_object());
        out.boss_killed = true;
        kill_at = e.time().time();
      }
    }
    return !(kill_at > 0 && e.time().time() > kill_at + 3.4);
  };
  play.at_end = [&](engine::Engine& e) {
    const auto* seven = e.find_object_of_type<game::Level7>();
    out.zone7_running = seven && seven->enabled();
    out.which_zone_stored = e.store().get_int("which_zone", 0);
  };
  testing_support::play_timeline<game::Level6>(play, out);
  return out;
}

std::vector<Spawn> waves_of(const ZoneRun& run, int phase) {
  return testing_support::spawns_in_phase(run.spawns, kPhaseStart, phase, is_wave);
}

// Each phase's rows, written out from the zone's design.
const char* const E = "Enemy";
const std::vector<Wave> kPhase1{
    {every(4, 5, 0.4), "Enemy1", "Enemy11", at_x(25, {4})},
    {every(7, 5, 0.3), "Enemy1", "Enemy12", at_x(25, {-4})},
    {every(10, 5, 0.3), "Enemy1", "Enemy11", at_x(25, {8})},
    {every(12, 5, 0.5), "Enemy1", "Enemy14", at_x(25, {-6})},
    {{14.6, 14.8, 15.2, 15.4}, "Enemy71", E, at_x(22, {8, 6, 0, -7})},
    {every(16, 5, 0.4), "Enemy15", E, at_x(25, {8})},
    {{17.8}, "Enemy71", E, at_x(22, {7})},
    {{18}, "Enemy16", E, at_x(25, {-7})},
    {{18.4}, "Enemy71", E, at_x(22, {0})},
    {{18.8, 19, 19.4}, "Enemy15", E, at_x(25, {3, -3, -3})},
    {every(19.8, 3, 0.4), "Enemy71", E, at_x(22, {-3})},
    {{21}, "Enemy15", E, at_x(25, {7})},
    {{23}, "Enemy22", E, at_x(25, {0})},
    {every(23.4, 2, 0.4), "Enemy15", E, at_x(25, {0})},
    {every(24.2, 2, 0.4), "Enemy71", E, at_x(22, {0})},
    {every(25, 3, 0.5), "Enemy3", E, at_x(25, {-7, -4, 6})},
    {{27}, "Enemy71", E, at_x(22, {0})},
    {{28}, "Enemy21", E, at_x(25, {7})},
    {{28.3}, "Enemy71", E, at_x(22, {6})},
    {{28.6}, "Enemy21", E, at_x(25, {5})},
    {{29}, "Enemy71", E, at_x(22, {-4})},
    {every(29.3, 2, 0.3), "Enemy21", E, at_x(25, {-3, -2})},
    {{30.2}, "Enemy71", E, at_x(22, {5})},
    {every(31, 5, 0.4), "Enemy1", "Enemy11", at_x(25, {5})},
    {every(33, 2, 0.5), "Enemy71", E, at_x(22, {0})},
    {every(34, 3, 0.5), "Enemy32", E, at_x(25, {8, 6, 0})},
    {{35.2}, "Enemy71", E, at_x(22, {-4})},
    {every(35.4, 2, 0.2), "Enemy32", E, at_x(25, {-2, -3})},
    {every(35.8, 2, 0.2), "Enemy71", E, at_x(22, {-2, -1})},
    {{36.5}, "Enemy32", E, at_x(25, {0})},
    {{37}, "Enemy71", E, at_x(22, {1})},
    {{37.8}, "Enemy32", E, at_x(25, {0})},
    {every(38, 2, 0.4), "Enemy15", E, at_x(25, {0})},
    {{38.8}, "Enemy22", E, at_x(25, {0})},
    {every(39.5, 2, 0.3), "Enemy15", E, at_x(25, {0})},
    {{40.2}, "Enemy71", E, at_x(22, {8})},
    {{40.6}, "Enemy32", E, at_x(25, {6})},
    {{40.9}, "Enemy71", E, at_x(22, {4})},
    {every(41.8, 2, 0.4), "Enemy32", E, at_x(25, {2, 1})},
    {{42.8}, "Enemy71", E, at_x(22, {3})},
    {{43.6}, "Enemy32", E, at_x(25, {5})},
    {{44}, "Enemy71", E, at_x(22, {7})},
};
const std::vector<Wave> kPhase2{
    {{1, 3, 4, 4.5}, "Enemy71", E, points({{0, 12}, {4, -12}, {7, 12}, {12, -12}})},
    {{6, 6.5, 7.5, 8.5}, "Enemy71", E, points({{-3, -12}, {22, 0}, {22, 4}, {22, -4}})},
    {{9, 10, 12, 13, 15, 18, 19, 21, 23, 25, 27, 29},
     "EnemyW1",
     E,
     points({{13, -8},
             {16, -8},
             {12, -8},
             {10, -8},
             {7, -8},
             {15, -8},
             {5, -8},
             {13, -8},
             {0, -8},
             {5, -8},
             {-3, -8},
             {12, -8}})},
    {every(30, 3, 1.5), "Enemy71", E, at_x(22, {0, 4, -4})},
    {every(35, 3, 1), "Enemy32", E, points({{6, -12}, {12, 12}, {8, -12}})},
    {every(38, 4, 2), "EnemyW1", E, points({{10, -8}, {0, -8}, {17, -8}, {-5, -8}})},
    {{45, 45}, "Enemy32", E, points({{6, -12}, {12, 12}})},
    {{47, 47}, "Enemy32", E, points({{8, -12}, {22, 0}})},
    {{49, 49}, "Enemy32", E, points({{22, 4}, {0, 12}})},
    {{50}, "EnemyW1", E, points({{13, -12}})},
    {every(52, 3, 1), "Enemy71", E, points({{-4, 12}, {4, 12}, {12, 12}})},
    // The second of these stands at (14, 8), high on the right, as the zone is drawn up.
    {{55, 57, 59, 60}, "EnemyW1", E, points({{-6, -8}, {14, 8}, {4, -8}, {15, -8}})},
    {every(61, 2, 1), "Enemy3", E, at_x(22, {0, -5})},
    {{64}, "Enemy32", E, points({{0, -12}})},
    {{66}, "Enemy3", E, points({{22, 6}})},
    {{67, 69, 70}, "EnemyW1", E, points({{13, -8}, {5, -8}, {9, -8}})},
    {{72, 73, 74, 76}, "Enemy16", E, at_x(22, {0, 2, -3, 3})},
    {{78, 80, 82, 84, 85, 86, 88, 90},
     "EnemyW1",
     E,
     points({{7, -8}, {10, -8}, {0, -8}, {-2, -8}, {13, -8}, {10, -8}, {-5, -8}, {6, -8}})},
    {every(92, 3, 1), "Enemy71", E, at_x(22, {0, 4, -4})},
    {{95, 98, 99}, "EnemyW1", E, points({{13, -8}, {16, -8}, {12, -8}})},
    {{102}, "EnemyW1", E, points({{10, -8}})},
    {every(103, 4, 0.5), "Enemy71", E, points({{0, 12}, {4, -12}, {7, 12}, {12, -12}})},
    {{106, 106.5, 107.5, 108.5}, "Enemy71", E, points({{-3, -12}, {22, 0}, {22, 4}, {22, -4}})},
    {{109, 110, 112, 113}, "EnemyW1", E, points({{13, -8}, {16, -8}, {12, -8}, {10, -8}})},
    {every(114, 4, 1), "Enemy16", E, at_x(22, {0, 2, -2, 3})},
    {every(120, 2, 1), "Enemy16", E, at_x(22, {3, 0})},
    {every(122, 2, 2), "Enemy71", E, at_x(22, {-4, -6})},
    {every(126, 6, 1), "Enemy16", E, at_x(22, {5, 0, -5, 3, -3, 0})},
    {every(132, 5, 2), "Enemy71", E, points({{0, 12}, {-3, -12}, {6, 12}, {0, -12}, {10, -12}})},
    {every(142, 5, 0.4), "Enemy1", "Enemy11", points({{22, -2}})},
    {every(144, 5, 0.4), "Enemy16", E, points({{22, 3}})},
};
const std::vector<Wave> kPhase3{
    {every(3, 2, 0.2), "Enemy16", E, at_x(-21.5f, {4, 2})},
    {every(8, 2, 1), "Enemy22", E, at_x(25, {2, 0})},
    {{12}, "Enemy22", E, at_x(25, {2})},
    {{73}, "Enemy22", E, at_x(25, {2})},
    {every(74, 3, 1), "Enemy21", E, at_x(25, {0, 6, 3})},
    {{78, 80, 81}, "Enemy32", E, at_x(25, {5, 3, -2})},
    {every(83, 3, 1), "Enemy71", E, at_x(22, {0, 6, -5})},
    {every(86, 2, 1), "Enemy32", E, at_x(25, {3, -5})},
    {every(88, 3, 1), "Enemy16", E, at_x(-21.5f, {3, 0, -3})},
    {{120, 123, 125, 128}, "Enemy71", E, at_x(22, {4, -4, 5, -5})},
    {every(130, 3, 2), "Enemy21", E, at_x(25, {0, 6, -6})},
    {every(138, 3, 2), "Enemy21", E, at_x(25, {4, -4, 0})},
    {every(144, 2, 2), "Enemy71", E, at_x(22, {-5, 5})},
    {every(147, 5, 1), "Enemy16", E, at_x(25, {1})},
    {{155}, "Enemy22", E, at_x(25, {-3})},
    {{156}, "Enemy16", E, at_x(25, {-3})},
    {{157}, "Enemy22", E, at_x(25, {-3})},
    {{158}, "Enemy16", E, at_x(25, {-3})},
    {{159}, "Enemy22", E, at_x(25, {-3})},
};

std::vector<Spawn> expected(const std::vector<Wave>& waves, int phase) {
  return testing_support::in_firing_order(waves, kPhaseStart[phase - 1]);
}

void phases_check_points_and_music_at_their_game_times(const ZoneRun& run) {
  EXPECT_EQ(run.warnings, 0);
  const std::pair<const char*, double> lines[] = {
      {"Level6_1 Started", 0},   {"Backgroud Music Start", 0}, {"Level6_2 Started", 45},  {"Check Point 2", 191},
      {"Level6_3 Started", 191}, {"Level6_4 Started", 356},    {"Boss Music Start", 356}, {"Check Point 3", 356},
  };
  for (const auto& [message, at] : lines) EXPECT_NEAR(logged_at(run, message), at, 1e-6) << message;
  EXPECT_LT(line_index(run, "Check Point 2"), line_index(run, "Level6_3 Started")) << "just before phase 3 begins";
  EXPECT_LT(line_index(run, "Level6_4 Started"), line_index(run, "Check Point 3")) << "right after phase 4 begins";
  EXPECT_LT(line_index(run, "Level6_1 Started"), line_index(run, "Backgroud Music Start"));
}

void each_phase_takes_every_entry_of_its_tables_in_firing_order(const ZoneRun& run) {
  const std::vector<Wave>* phases[] = {&kPhase1, &kPhase2, &kPhase3};
  const size_t sizes[] = {86, 111, 42};
  for (int p = 1; p <= 3; ++p) {
    SCOPED_TRACE("phase " + std::to_string(p));
    const std::vector<Spawn> want = expected(*phases[p - 1], p);
    ASSERT_EQ(want.size(), sizes[p - 1]);
    ASSERT_NO_FATAL_FAILURE(testing_support::expect_same_spawns(waves_of(run, p), want));
    EXPECT_EQ(run.index_at_end[p - 1], static_cast<int>(sizes[p - 1])) << "every entry read, none past the end";
  }
  // Phase 2 comes from every edge: the top, the bottom, the interceptors' launch line and the right.
  const std::vector<Spawn> second = waves_of(run, 2);
  const auto from = [&](auto edge) { return std::count_if(second.begin(), second.end(), edge); };
  EXPECT_EQ(from([](const Spawn& s) { return s.position.y == 12; }), 12);
  EXPECT_EQ(from([](const Spawn& s) { return s.position.y == -12; }), 15);
  EXPECT_EQ(from([](const Spawn& s) { return s.position.y == -8; }), 38);
  EXPECT_EQ(from([](const Spawn& s) { return s.position.x == 22; }), 45);
  EXPECT_EQ(from([](const Spawn& s) { return s.position.x != 22 && std::abs(s.position.y) != 12 && s.position.y != -8; }),
            1)
      << "only the interceptor at (14, 8) stands off every edge";
  // It repeats its opening: the eight shards from 103 s stand where those of 1 to 8.5 s did.
  for (size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE("shard " + std::to_string(i));
    const auto later = std::find_if(second.begin(), second.end(), [](const Spawn& s) { return s.time >= 45 + 103 - 1e-6; });
    ASSERT_LT(later + static_cast<long>(i), second.end());
    EXPECT_TRUE(near((later + static_cast<long>(i))->position, second[i].position));
  }
}

void the_pod_the_ring_and_the_clock(const ZoneRun& run) {
  std::vector<Spawn> pods;
  for (const Spawn& s : run.spawns)
    if (s.templ == "BounsAll") pods.push_back(s);
  ASSERT_EQ(pods.size(), 1u);
  EXPECT_NEAR(pods[0].time, 0, 1e-6);
  EXPECT_TRUE(near(pods[0].position, {25, 0, 0}));
  EXPECT_EQ(pods[0].tag, "Enemy") << "the tag of its template";

  EXPECT_TRUE(run.ring_placed_hidden) << "Level6Obj is placed as the zone starts, hidden";
  EXPECT_NEAR(run.ring_shown_at, 45, 1e-6) << "and shown as phase 2 begins";

  // No ground out here: nothing is laid, and each second the clock logs its value, from the clock
  // start of the phase it ticks in.
  EXPECT_FALSE(std::any_of(run.spawns.begin(), run.spawns.end(),
                           [](const Spawn& s) { return s.templ.rfind("Tile_", 0) == 0; }));
  // A phase's clock ticks from 1 s after it began up to the moment the next one begins (that tick
  // comes before the hand-over), so clock values recur: phase 2 reaches 190 at 190 s, phase 3
  // starts again from 189 at 191 s.
  const float clock_start[] = {0, 45, 189, 349};
  for (int p = 1; p <= 4; ++p) {
    SCOPED_TRACE("phase " + std::to_string(p));
    const int ticks = static_cast<int>(std::min(kPhaseStart[p], kKillAt - 1) - kPhaseStart[p - 1]);
    for (int k = 1; k <= ticks; ++k) {
      const std::string line = "RTC:" + std::to_string(static_cast<int>(clock_start[p - 1]) + k);
      const double when = kPhaseStart[p - 1] + k;
      ASSERT_TRUE(std::any_of(run.log.begin(), run.log.end(), [&](const engine::LogEntry& l) {
        return l.message == line && std::abs(l.time - when) < 1e-6;
      })) << line << " at " << when;
    }
  }
  EXPECT_NEAR(logged_at(run, "RTC:46"), 46, 1e-6);
  EXPECT_EQ(logged_at(run, "RTC:360"), -1) << "the clock stopped with the boss";
}

void the_boss_comes_357_s_in_and_its_death_ends_the_zone(const ZoneRun& run) {
  std::optional<Spawn> boss;
  std::vector<Spawn> escort;
  for (const Spawn& s : run.spawns) {
    if (s.templ == "L6_Boss") boss = s;
    if (s.templ == "Enemy22" && s.time >= kPhaseStart[3] - 1e-6) escort.push_back(s);
  }
  ASSERT_TRUE(boss);
  EXPECT_NEAR(boss->time, kBossAt, 1e-6);
  EXPECT_TRUE(near(boss->position, {22.5f, 0, -1}));
  EXPECT_EQ(boss->tag, "Enemy");
  EXPECT_TRUE(waves_of(run, 4).size() == escort.size()) << "phase 4 brings the boss and its mines only";
  // The first mine came at 364 s, on y4posion's first entry; the boss fell at 366 s and took the
  // ones due at 378 and 398 s with it.
  ASSERT_EQ(escort.size(), 1u);
  EXPECT_NEAR(escort[0].time, kPhaseStart[3] + 8, 1e-6);
  EXPECT_TRUE(near(escort[0].position, {25, 0, 0}));
  EXPECT_EQ(escort[0].tag, "Enemy");
  ASSERT_TRUE(run.boss_killed);
  EXPECT_TRUE(std::any_of(run.spawns.begin(), run.spawns.end(), [](const Spawn& s) {
    return s.templ == "L6_BossBlast" && std::abs(s.time - kKillAt) < 0.1;
  }));
  EXPECT_EQ(run.which_zone_stored, 7) << "zone 7 opened";
  EXPECT_TRUE(run.zone7_running) << "and the game scene reloaded into it";
  EXPECT_GT(logged_at(run, "Level7_1 Started"), kKillAt + 2.9);
}

TEST(Zone6Timeline, FromItsStartToItsBossAndOnIntoZoneSeven) {
  const ZoneRun run = run_zone6(400);
  ASSERT_TRUE(run.booted);
  TIMELINE_CHECK(phases_check_points_and_music_at_their_game_times, run);
  TIMELINE_CHECK(each_phase_takes_every_entry_of_its_tables_in_firing_order, run);
  TIMELINE_CHECK(the_pod_the_ring_and_the_clock, run);
  TIMELINE_CHECK(the_boss_comes_357_s_in_and_its_death_ends_the_zone, run);
}

TEST(Zone6TimelineShortcut, PhaseFourBringsTheBossAtOnceUnderTheRingInSilenceAndItsThreeMines) {
  const ZoneRun run = run_zone6(43, 4, 0);
  ASSERT_TRUE(run.booted);
  EXPECT_EQ(run.warnings, 0);
  EXPECT_EQ(logged_at(run, "Level6_1 Started"), -1);
  EXPECT_NEAR(logged_at(run, "Level6_4 Started"), 0, 1e-6);
  EXPECT_NEAR(logged_at(run, "Check Point 3"), 0, 1e-6);
  EXPECT_NEAR(logged_at(run, "Backgroud Music Stop"), 0, 1e-6);
  EXPECT_NEAR(logged_at(run, "Boss Music Stop"), 0, 1e-6);
  EXPECT_EQ(logged_at(run, "Boss Music Start"), -1);
  EXPECT_NEAR(logged_at(run, "RTC:350"), 1, 1e-6);
  const auto boss = std::find_if(run.spawns.begin(), run.spawns.end(), [](const Spawn& s) { return s.templ == "L6_Boss"; });
  ASSERT_NE(boss, run.spawns.end());
  EXPECT_NEAR(boss->time, 1, 1e-6);
  EXPECT_GE(run.ring_shown_at, 0);
  EXPECT_LE(run.ring_shown_at, 1.0 / 60.0 + 1e-6) << "the ring phase 2 showed is up from the start";
  // With the boss alive, its escort comes in full: a mine at 8, 22 and 42 s on y4posion's three
  // zero entries.
  std::vector<Spawn> mines;
  for (const Spawn& s : run.spawns)
    if (s.templ == "Enemy22") mines.push_back(s);
  ASSERT_EQ(mines.size(), 3u);
  const double at[] = {8, 22, 42};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(mines[i].time, at[i], 1e-6);
    EXPECT_TRUE(near(mines[i].position, {25, 0, 0}));
    EXPECT_EQ(mines[i].tag, "Enemy");
  }
  EXPECT_EQ(run.index_at_end[3], 3);
}

TEST(Zone6Content, TheContentCheckReportsTheZoneComplete) {
  const std::vector<std::string> problems = app::zone_problems(6);
  EXPECT_TRUE(problems.empty()) << problems.front();
}

}  // namespace
