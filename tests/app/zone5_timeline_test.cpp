// Zone 5, the jungle, as shipped, run headless from its start to its boss with the ship invincible:
// the bonus pod as phase 1 begins, every phase at its game time, each phase's waves taking their
// position table's entries in firing order with their templates, places and tags (the darts of
// phase 3 from the left), the ground, canopy, trunks and vines at their clock values and places
// with what each carries, the check points, the music, the boss 333 s in with the ground halting
// for it. Then the boss phase reached at once, and the boss's death ending the zone into zone 6.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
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
#include "game/state/run_state.h"
#include "game/play/game_manager.h"
#include "game/play/game_ui.h"
#include "game/player/player_controller1.h"
#include "game/weapons/damage_manager.h"
#include "game/weapons/weapon_controller_enemy.h"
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

constexpr double kStep = testing_support::kFrameStep;

using ZoneRun = testing_support::TimelineRun;

bool is_wave(const std::string& templ) {
  static const std::set<std::string> waves{"Enemy1",  "Enemy15", "Enemy16", "Enemy21", "Enemy22",
                                           "Enemy3",  "Enemy32", "Enemy71", "Enemy72", "Enemy73"};
  return waves.contains(templ);
}

// The emplacements the tiles' generator places (not what the eggs release).
bool is_emplacement(const std::string& templ) {
  static const std::set<std::string> placed{"EnemyCgun11", "EnemyCgun12", "EnemyCgunS", "EnemyEgg11",
                                            "EnemyEgg12",  "EnemyGun3",   "EnemyGun33", "EnemyFlower11"};
  return placed.contains(templ);
}

ZoneRun run_zone5(double seconds, int phase = 1, int music = 1) {
  ZoneRun out;
  testing_support::play_timeline<game::Level5>({.zone = 5, .phase = phase, .music = music, .seconds = seconds}, out);
  return out;
}

// Phases begin at 0, 43, 187 and 332 s of game time: 43 + 144 + 145 s.
constexpr double kPhaseStart[] = {0, 43, 187, 332, 1e9};

std::vector<Spawn> waves_of(const ZoneRun& run, int phase) {
  return testing_support::spawns_in_phase(run.spawns, kPhaseStart, phase, is_wave);
}

// What each wave of zone 5 is: written out from the zone's tables, one time per call, the heights
// (one per call, or one for all) at the x of its spawner.
Wave row(std::vector<double> at, const char* templ, const char* tag, const std::vector<float>& ys, float x = 25) {
  return {std::move(at), templ, tag, testing_support::at_x(x, ys)};
}

const std::vector<Wave> kPhase1{
    row(every(3, 5, 0.4), "Enemy1", "Enemy11", {5}),
    row(every(6, 5, 0.4), "Enemy1", "Enemy12", {-6}),
    row(every(9, 5, 0.4), "Enemy1", "Enemy13", {8}),
    row(every(12, 5, 0.4), "Enemy1", "Enemy14", {-6}),
    row({14.6}, "Enemy71", "Enemy", {8}, 22),
    row(every(14.8, 2, 0.4), "Enemy21", "Enemy", {6, 0}),
    row({15.4}, "Enemy71", "Enemy", {-7}, 22),
    row(every(16, 5, 0.4), "Enemy15", "Enemy", {8}),
    row({17.8}, "Enemy71", "Enemy", {7}, 22),
    row({18}, "Enemy16", "Enemy", {-7}),
    row({18.4}, "Enemy71", "Enemy", {0}, 22),
    row({18.8, 19, 19.4}, "Enemy15", "Enemy", {3, -3, -3}),
    row(every(19.8, 3, 0.4), "Enemy71", "Enemy", {-3}, 22),
    row({21, 23, 23.4, 23.8}, "Enemy15", "Enemy", {7, 0, 0, 0}),
    row(every(24.2, 2, 0.4), "Enemy71", "Enemy", {0}, 22),
    row(every(25, 3, 0.5), "Enemy3", "Enemy", {-7, -4, 6}),
    row({27}, "Enemy71", "Enemy", {0}, 22),
    row({28}, "Enemy21", "Enemy", {7}),
    row({28.3}, "Enemy71", "Enemy", {6}, 22),
    row({28.6}, "Enemy21", "Enemy", {5}),
    row({29}, "Enemy71", "Enemy", {-4}, 22),
    row(every(29.3, 2, 0.3), "Enemy21", "Enemy", {-3, -2}),
    row({30.2}, "Enemy71", "Enemy", {5}, 22),
    row(every(31, 5, 0.4), "Enemy1", "Enemy11", {5}),
    row({33, 34, 35.2, 35.8, 36.2, 39.2, 40.6, 41.2, 42.6}, "Enemy72", "Enemy", {0}, 22),
    row({33.5, 35, 35.6, 36.4, 36.6, 36.8, 39.4, 40.8, 41.4, 42.8}, "Enemy73", "Enemy", {0}, 22),
    row({34.5, 35.4}, "Enemy71", "Enemy", {0}, 22),
    row(every(37, 5, 0.4), "Enemy1", "Enemy11", {0}),
};

std::vector<Wave> phase2_waves() {
  std::vector<Wave> w{
      row(every(1, 3, 0.5), "Enemy15", "Enemy", {6, 0, 3}),
      row(every(6, 3, 0.5), "Enemy71", "Enemy", {8, 7, 6}, 22),
      row(every(13, 3, 1), "Enemy32", "Enemy", {8, 7, 6}),
      row(every(23, 6, 0.5), "Enemy16", "Enemy", {6, 4, 2, 2, 4, 6}),
      row({32, 32.5, 32.6, 33.1, 33.2}, "Enemy16", "Enemy", {2, 4, 0, 6, -2}),
  };
  // The darts' streams: four-dart crosses, then fives high and low.
  for (double at : {43, 63, 75}) w.push_back(row(every(at, 4, 0.5), "Enemy16", "Enemy", {0, 4, -2, 1}));
  for (double at : {48, 70, 80}) w.push_back(row(every(at, 4, 0.5), "Enemy16", "Enemy", {1, -2, 4, 0}));
  for (double at : {90, 100, 113}) w.push_back(row(every(at, 5, 0.5), "Enemy16", "Enemy", {8}));
  for (double at : {93, 103, 116}) w.push_back(row(every(at, 5, 0.5), "Enemy16", "Enemy", {-2}));
  w.push_back(row(every(126, 4, 0.5), "Enemy16", "Enemy", {-6, -2, -4, 0}));
  w.push_back(row(every(130, 4, 0.5), "Enemy16", "Enemy", {-4, 0, -4, 0}));
  w.push_back(row(every(133, 5, 0.5), "Enemy16", "Enemy", {-3}));
  w.push_back(row(every(137, 5, 0.5), "Enemy16", "Enemy", {8}));
  w.push_back(row(every(140, 5, 0.5), "Enemy1", "Enemy11", {-7}));
  w.push_back(row({143}, "Enemy22", "Enemy", {3}));
  w.push_back(row({143.5}, "Enemy16", "Enemy", {-4}));
  return w;
}

const std::vector<Wave> kPhase3{
    row({5}, "Enemy22", "Enemy", {4}),
    row({5.2}, "Enemy16", "Enemy", {2}, -21.5f),
    row(every(20.2, 3, 0.4), "Enemy21", "Enemy", {2, 0, 2}),
    row({31, 31.2, 32.2, 34.2}, "Enemy16", "Enemy", {4, 2, 2, 4}, -21.5f),
    row(every(47.2, 2, 1), "Enemy16", "Enemy", {4, 5}, -21.5f),
    row({64.2, 65, 65.6}, "Enemy21", "Enemy", {3, 1, 2}),
    row({84}, "Enemy16", "Enemy", {3}, -21.5f),
};

const std::vector<Wave> kPhase4{
    row({1.5, 2.5, 3.5}, "Enemy22", "Enemy", {7, -4, 0}),
    row({2, 3}, "Enemy16", "Enemy", {4, -7}),
};

std::vector<Spawn> expected(const std::vector<Wave>& waves, int phase) {
  return testing_support::in_firing_order(waves, kPhaseStart[phase - 1]);
}

void phases_check_points_and_music_at_their_game_times(const ZoneRun& run) {
  EXPECT_EQ(run.warnings, 0);
  const std::pair<const char*, double> lines[] = {
      {"Level5_1 Started", 0},   {"Backgroud Music Start", 0}, {"Level5_2 Started", 43}, {"Check Point 2", 187},
      {"Level5_3 Started", 187}, {"Level5_4 Started", 332},    {"Boss Music Start", 332}, {"Check Point 3", 333},
  };
  for (const auto& [message, at] : lines) EXPECT_NEAR(logged_at(run, message), at, 1e-6) << message;
  EXPECT_LT(line_index(run, "Check Point 2"), line_index(run, "Level5_3 Started")) << "just before phase 3 starts";
  EXPECT_LT(line_index(run, "Level5_4 Started"), line_index(run, "Check Point 3"));
}

void the_bonus_pod_comes_as_phase_one_begins(const ZoneRun& run) {
  std::vector<Spawn> pods;
  std::copy_if(run.spawns.begin(), run.spawns.end(), std::back_inserter(pods),
               [](const Spawn& s) { return s.templ == "BounsAll"; });
  ASSERT_EQ(pods.size(), 1u);
  EXPECT_EQ(pods[0].time, 0);
  EXPECT_TRUE(near(pods[0].position, {25, 0, 0}));
  EXPECT_EQ(pods[0].tag, "Enemy") << "the template's own tag";
}

void each_phase_takes_every_entry_of_its_table_in_firing_order(const ZoneRun& run) {
  const std::vector<std::vector<Wave>> phases{kPhase1, phase2_waves(), kPhase3, kPhase4};
  const size_t sizes[] = {86, 99, 15, 5};
  for (int p = 1; p <= 4; ++p) {
    SCOPED_TRACE("phase " + std::to_string(p));
    const std::vector<Spawn> want = expected(phases[static_cast<size_t>(p - 1)], p);
    ASSERT_EQ(want.size(), sizes[p - 1]);
    ASSERT_NO_FATAL_FAILURE(testing_support::expect_same_spawns(waves_of(run, p), want));
  }
  // Phase 1's last 26 spawns all fly on the middle line; phase 2 is darts for the most part.
  const std::vector<Spawn> first = waves_of(run, 1);
  EXPECT_TRUE(std::all_of(first.end() - 26, first.end(), [](const Spawn& s) { return s.position.y == 0; }));
  const std::vector<Spawn> second = waves_of(run, 2);
  EXPECT_EQ(std::count_if(second.begin(), second.end(), [](const Spawn& s) { return s.templ == "Enemy16"; }), 84);
  // Phase 3 read its whole table by 84 s and nothing more falls in its last 61 s.
  EXPECT_EQ(run.index_at_end[2], 15);
  EXPECT_LT(waves_of(run, 3).back().time, kPhaseStart[2] + 84 + 1e-6);
}

// The layouts each tile carries, where they stand on it and how they are tagged.
struct Placed {
  const char* templ;
  vec3 at;
  const char* tag;
};
const std::map<std::string, std::vector<Placed>> kLayouts{
    {"Tile_Jungle1",
     {{"EnemyCgunS", {-13, 2, -1}, "Enemy"},
      {"EnemyEgg11", {14, 2, 0}, "Scene"},
      {"EnemyCgun11", {30, 2, -1}, "Enemy"},
      {"EnemyCgun11", {42, 2, -1}, "Enemy"},
      {"EnemyCgun11", {7, 2, -1}, "Enemy"}}},
    {"Tile_Jungle2",
     {{"EnemyEgg12", {-9, 0.5f, -1}, "Scene"},
      {"EnemyEgg12", {14, 0.5f, 0}, "Scene"},
      {"EnemyCgun12", {30, 0.5f, -1}, "Enemy"},
      {"EnemyCgun12", {42, 0.5f, -1}, "Enemy"},
      {"EnemyCgun12", {7, 0.5f, -1}, "Enemy"}}},
    {"Tile_Jungle3",
     {{"EnemyEgg11", {-8, 2, 0}, "Scene"}, {"EnemyCgun11", {5, 2, -1}, "Enemy"}, {"EnemyCgun11", {14, 2, -1}, "Enemy"}}},
    {"Tile_Jungle4",
     {{"EnemyEgg11", {-6, 2, 0}, "Scene"}, {"EnemyCgun11", {-13, 2, -1}, "Enemy"}, {"EnemyCgun11", {3, 2, -1}, "Enemy"}}},
    {"Tile_Jungle5",
     {{"EnemyGun3", {-12, 1, -1}, "Enemy"},
      {"EnemyFlower11", {-5, 2.5f, 0}, "Enemy"},
      {"EnemyFlower11", {-2, 2.5f, 0}, "Enemy"},
      {"EnemyFlower11", {27, 2.5f, 0}, "Enemy"},
      {"EnemyFlower11", {29, 2.5f, 0}, "Enemy"},
      {"EnemyFlower11", {31, 2.5f, 0}, "Enemy"}}},
    {"Tile_Jungle6", {{"EnemyEgg12", {15, 0.5f, 0}, "Scene"}, {"EnemyGun33", {43, 1, 0}, "Enemy"}}},
    {"Tile_Jungle7", {}},
    // The vines' flowers hang 5 units below the layout's height.
    {"Tile_Jungle10",
     {{"EnemyFlower11", {-2, -2.5f, 0}, "Enemy"},
      {"EnemyFlower11", {1.5f, -2.5f, 0}, "Enemy"},
      {"EnemyFlower11", {5, -2.5f, 0}, "Enemy"}}},
};

void tiles_come_at_their_clock_values_and_places_with_what_they_carry(const ZoneRun& run) {
  struct Tile {
    int clock;
    const char* templ;
    vec3 position;
  };
  const Tile want[] = {
      {45, "Tile_Jungle1", {40, -8.5f, 0}},     {72, "Tile_Jungle2", {40, 8.5f, 0}},
      {103, "Tile_Jungle3", {40, -8.5f, 0}},    {127, "Tile_Jungle4", {40, 3, 0}},
      {137, "Tile_Jungle4", {40, -8.5f, 0}},    {154, "Tile_Jungle4", {40, 4, 0}},
      {190, "Tile_Jungle5", {40, -8.5f, 0}},    {194, "Tile_Jungle6", {40, 8.5f, 0}},
      {202, "Tile_Jungle10", {28, 8, -0.2f}},   {227, "Tile_Jungle10", {26, 8, -0.2f}},
      {237, "Tile_Jungle5", {40, -8.5f, 0}},    {240, "Tile_Jungle6", {40, 8.5f, 0}},
      {249, "Tile_Jungle10", {26, 8, -0.2f}},   {275, "Tile_Jungle10", {24, 8, -0.2f}},
      {287, "Tile_Jungle7", {39, -8.5f, 0}},    {290, "Tile_Jungle10", {23, 4, -0.2f}},
      {294, "Tile_Jungle10", {23, 6.5f, -0.4f}}, {300, "Tile_Jungle10", {23, 9, -0.5f}},
      {307, "Tile_Jungle10", {22, 9, -0.6f}},
  };
  std::vector<size_t> tiles;
  for (size_t i = 0; i < run.spawns.size(); ++i)
    if (run.spawns[i].templ.rfind("Tile_", 0) == 0) tiles.push_back(i);
  ASSERT_EQ(tiles.size(), std::size(want));
  for (size_t k = 0; k < tiles.size(); ++k) {
    const Spawn& tile = run.spawns[tiles[k]];
    SCOPED_TRACE(std::string(want[k].templ) + " at clock " + std::to_string(want[k].clock));
    // A clock value falls (value - the phase's clock start) seconds into its phase.
    const double at = want[k].clock < 189 ? kPhaseStart[1] + (want[k].clock - 44) : kPhaseStart[2] + (want[k].clock - 189);
    EXPECT_EQ(tile.templ, want[k].templ);
    EXPECT_NEAR(tile.time, at, 1e-6);
    EXPECT_TRUE(near(tile.position, want[k].position));
    EXPECT_TRUE(testing_support::same_rotation(tile.rotation, engine::quat(1, 0, 0, 0)));
    EXPECT_EQ(tile.tag, tile.templ == "Tile_Jungle10" ? "Particle" : "Scene") << "the vines are a curtain, not a wall";
    // What it carries, placed as it starts in the next frame, where it was laid.
    std::vector<Spawn> carried;
    for (size_t i = tiles[k] + 1; i < run.spawns.size() && run.spawns[i].time <= tile.time + kStep + 1e-6; ++i)
      if (is_emplacement(run.spawns[i].templ) && run.spawns[i].parent == tile.templ) carried.push_back(run.spawns[i]);
    const std::vector<Placed>& layout = kLayouts.at(tile.templ);
    ASSERT_EQ(carried.size(), layout.size());
    for (size_t i = 0; i < layout.size(); ++i) {
      EXPECT_EQ(carried[i].templ, layout[i].templ);
      EXPECT_TRUE(near(carried[i].position, tile.position + layout[i].at, 1e-3f)) << carried[i].templ;
      EXPECT_EQ(carried[i].tag, layout[i].tag);
    }
  }
}

void the_boss_comes_333_seconds_in_and_the_ground_halts_for_it(const ZoneRun& run) {
  std::optional<Spawn> boss;
  for (const Spawn& s : run.spawns)
    if (s.templ == "L5_Boss") boss = s;
  ASSERT_TRUE(boss);
  EXPECT_NEAR(boss->time, 333, 1e-6);
  EXPECT_TRUE(near(boss->position, {22.5f, 0, 0}));
  EXPECT_EQ(boss->tag, "Enemy");
  EXPECT_NEAR(run.ground_stopped_at, 333, 1e-6) << "the ground scrolls through phases 1 to 3";
}

TEST(Zone5Timeline, FromItsStartToItsBoss) {
  const ZoneRun run = run_zone5(336.6);
  ASSERT_TRUE(run.booted);
  TIMELINE_CHECK(phases_check_points_and_music_at_their_game_times, run);
  TIMELINE_CHECK(the_bonus_pod_comes_as_phase_one_begins, run);
  TIMELINE_CHECK(each_phase_takes_every_entry_of_its_table_in_firing_order, run);
  TIMELINE_CHECK(tiles_come_at_their_clock_values_and_places_with_what_they_carry, run);
  TIMELINE_CHECK(the_boss_comes_333_seconds_in_and_the_ground_halts_for_it, run);
}

// The content check finds nothing missing or wrong in the zone.
TEST(Zone5Content, TheContentCheckReportsTheZoneComplete) {
  const std::vector<std::string> problems = app::zone_problems(5);
  EXPECT_TRUE(problems.empty()) << problems.front();
}

// The boss phase at once: the boss 1 s in, the ground halting under it with phase 3's last floor
// and canopy where they would have scrolled to, framing the fight.
TEST(Zone5TimelineShortcut, PhaseFourBringsTheBossAtOnceUnderTheCanopy) {
  const ZoneRun run = run_zone5(1.5, 4);
  ASSERT_TRUE(run.booted);
  EXPECT_EQ(run.warnings, 0);
  EXPECT_EQ(logged_at(run, "Level5_1 Started"), -1);
  EXPECT_NEAR(logged_at(run, "Level5_4 Started"), 0, 1e-6);
  EXPECT_NEAR(logged_at(run, "Check Point 3"), 1, 1e-6) << "phase 3 left it pending for 1 s into phase 4";
  EXPECT_NEAR(run.ground_stopped_at, 1, 1e-6);
  std::optional<Spawn> boss;
  for (const Spawn& s : run.spawns)
    if (s.templ == "L5_Boss") boss = s;
  ASSERT_TRUE(boss);
  EXPECT_NEAR(boss->time, 1, 1e-6);
  // Phase 3's last floor (laid 98 s in) and canopy (51 s in) as they stand 1 s into phase 4.
  const auto laid = [&](const char* templ) {
    std::vector<Spawn> out;
    for (const Spawn& s : run.spawns)
      if (s.templ == templ && s.time == 0) out.push_back(s);
    return out;
  };
  ASSERT_EQ(laid("Tile_Jungle7").size(), 1u);
  EXPECT_NEAR(laid("Tile_Jungle7")[0].position.x, 39 - (145 - 98) * 6.5f, 1e-2f);
  const std::vector<Spawn> canopies = laid("Tile_Jungle6");
  ASSERT_FALSE(canopies.empty());
  EXPECT_NEAR(canopies.back().position.x, 40 - (145 - 51) * 6.5f, 1e-2f);
}

// With the menu's music switch off the zone plays silent, its boss phase too.
TEST(Zone5TimelineMusicOff, LogsBothMusicsStopped) {
  const ZoneRun silent = run_zone5(0.5, 4, 0);
  ASSERT_TRUE(silent.booted);
  EXPECT_NEAR(logged_at(silent, "Backgroud Music Stop"), 0, 1e-6);
  EXPECT_NEAR(logged_at(silent, "Boss Music Stop"), 0, 1e-6);
  EXPECT_EQ(logged_at(silent, "Backgroud Music Start"), -1);
  EXPECT_EQ(logged_at(silent, "Boss Music Start"), -1);
}

// The boss in the real game scene: its four wings and two weapons, a hit flashing it, and its
// death ending the zone: the escorts not yet out never come, the run is saved with zone 6 open,
// and the game scene reloads into zone 6.
class Boss5DefeatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session = testing_support::boot_invincible_zone(data.path(), 5, 4);
    ASSERT_NE(session, nullptr);
    capture = std::make_unique<engine::LogCapture>(engine().log());
    engine().on_spawn = [&](const engine::GameObject&, const engine::Template& t) { spawned.push_back(t.name); };
    engine().run_seconds(1.1, kStep);  // the boss comes 1 s into phase 4
    boss = testing_support::find_root(engine(), "L5_Boss");
    ASSERT_NE(boss, nullptr);
  }
  void TearDown() override {
    game::run_state.score.Score = 0;
    game::run_state.menu.which_zone = game::run_state.menu.play_zone = 1;
    game::run_state.ui.scense_stop = false;
  }
  engine::Engine& engine() { return session->engine(); }

  testing_support::TempDir data;
  std::unique_ptr<app::Session> session;
  std::unique_ptr<engine::LogCapture> capture;
  std::vector<std::string> spawned;
  engine::GameObject* boss = nullptr;
};

TEST_F(Boss5DefeatTest, ItsDeathCancelsTheEscortsAndReloadsTheSceneIntoZoneSix) {
  for (const char* wing : {"Wing1", "Wing2", "Wing3", "Wing4"}) EXPECT_NE(boss->find_child(wing), nullptr) << wing;
  auto* weapons = boss->get_component<game::WeaponControllerEnemy>();
  ASSERT_NE(weapons, nullptr);
  EXPECT_EQ(weapons->WeaponLists.size(), 2u) << "a slot for each weapon of its cycle";

  auto* pc = engine().find_object_of_type<game::PlayerController1>();
  ASSERT_NE(pc, nullptr);
  auto* hp = boss->get_component<game::DamageManager>();
  ASSERT_NE(hp, nullptr);
  EXPECT_GE(hp->HP, 5000) << "a fight of a minute or more";
  hp->ApplyDamage(10, &pc->game_object());
  EXPECT_GT(boss->flash, 0.0f) << "a hit flashes the body";
  EXPECT_GT(boss->find_child("Wing1")->flash, 0.0f) << "and the wings";
  hp->ApplyDamage(hp->HP, &pc->game_object());
  engine().frame(kStep);
  EXPECT_EQ(engine().store().get_int("which_zone", 0), 6);
  EXPECT_EQ(engine().store().get_int("play_zone", 0), 6);

  const auto escorts = [&] {
    return std::count_if(spawned.begin(), spawned.end(),
                         [](const std::string& t) { return t == "Enemy22" || t == "Enemy16"; });
  };
  const auto before = escorts();
  engine().run_seconds(2.5, kStep);
  EXPECT_EQ(escorts(), before) << "the boss died before its escort was out";
  engine().run_seconds(1.0, kStep);  // the reload falls due 3 s after the death
  auto* ui = engine().find_object_of_type<game::GameUI>();
  ASSERT_NE(ui, nullptr);
  EXPECT_TRUE(ui->game_object().get_component<game::Level6>()->enabled());
  EXPECT_FALSE(ui->game_object().get_component<game::Level5>()->enabled());
  EXPECT_EQ(capture->count_at_least(engine::LogLevel::warning), 0);
}

}  // namespace
