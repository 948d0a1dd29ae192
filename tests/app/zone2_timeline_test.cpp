// Zone 2, the forest, as shipped, run headless from its start through the boss's escorts with the
// ship invincible and idle: every phase begins at its game time, each phase's waves take their
// position table's entries in firing order with their templates, places and tags (the rolling heads
// at x 22, the darts from the left at x -21.5), the forest tiles come at their clock values with the
// heads and burners of their layouts, the check points and the music fall where they should, and
// the great stone head comes the moment phase 4 begins, 393 s after the start. Then the boss killed
// early: its escorts still to come never come, and the game scene reloads into zone 3. The content
// check reports the zone complete.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/content.h"
#include "app/session.h"
#include "engine/core/log.h"
#include "engine/platform/key_store.h"
#include "game/levels/level_scripts.h"
#include "game/menu/menu_start.h"
#include "game/play/game_manager.h"
#include "game/play/game_ui.h"
#include "game/player/player_controller1.h"
#include "game/weapons/damage_manager.h"
#include "helpers/game_frame.h"
#include "helpers/math_asserts.h"
#include "helpers/temp_dir.h"
#include "helpers/zone_timeline.h"

namespace {

using engine::vec3;
using testing_support::at_x;
using testing_support::every;
using testing_support::line_index;
using testing_support::logged_at;
using testing_support::near;
using testing_support::Spawn;
using testing_support::Wave;

struct ZoneRun : testing_support::TimelineRun {
  float boss_x = 0;  // where the boss was last seen
};

// The templates the script's wave calls spawn (not what the tiles carry, nor what that releases).
bool is_wave(const std::string& templ) {
  static const std::set<std::string> waves{"Enemy1",  "Enemy15", "Enemy16", "Enemy21",    "Enemy22",
                                           "Enemy23", "Enemy24", "Enemy3",  "Enemy32", "EnemyMoai21"};
  return waves.contains(templ);
}
bool is_emplacement(const std::string& templ) {
  return templ.rfind("EnemyMoai1", 0) == 0 || templ == "EnemyGun21" || templ == "EnemyGun22";
}

ZoneRun run_zone2(double seconds, int music) {
  ZoneRun out;
  engine::ObjectHandle boss;
  testing_support::TimelinePlay play{.zone = 2, .music = music, .seconds = seconds};
  play.on_spawn = [&](engine::Engine&, const engine::GameObject& obj, const engine::Template& t) {
    if (t.name == "L2_Boss") boss = obj.handle();
  };
  play.after_frame = [&](engine::Engine& e) {
    if (const engine::GameObject* b = e.get(boss)) out.boss_x = b->position().x;
    return true;
  };
  testing_support::play_timeline<game::Level2>(play, out);
  return out;
}

// Phases begin at 0, 38, 244 and 393 s of game time.
constexpr double kPhaseStart[] = {0, 38, 244, 393, 1e9};

std::vector<Spawn> waves_of(const ZoneRun& run, int phase) {
  return testing_support::spawns_in_phase(run.spawns, kPhaseStart, phase, is_wave);
}

// What each wave of zone 2 is, written out from the zone's tables: when, the template, the tag and
// where it enters (one height per call, or one for all).
constexpr float kIn = 25, kNear = 22, kLeft = -21.5f;

const std::vector<Wave> kPhase1{
    {every(3, 5, 0.4), "Enemy1", "Enemy11", at_x(kIn, {8})},
    {every(6, 5, 0.4), "Enemy1", "Enemy12", at_x(kIn, {-6})},
    {every(9, 5, 0.4), "Enemy1", "Enemy13", at_x(kIn, {8})},
    {every(12, 4, 0.4), "Enemy32", "Enemy", at_x(kIn, {8, 6, 4, -2})},
    {{15}, "Enemy21", "Enemy", at_x(kIn, {9})},
    {{15.5}, "Enemy22", "Enemy", at_x(kIn, {2})},
    {{16}, "Enemy21", "Enemy", at_x(kIn, {-4})},
    {every(17, 3, 0), "Enemy24", "Enemy", at_x(kIn, {9, 7, 5})},
    {every(17.5, 3, 0), "Enemy23", "Enemy", at_x(kIn, {1, -1, -3})},
    {every(18, 5, 0.4), "Enemy1", "Enemy11", at_x(kIn, {-6})},
    {every(21, 3, 0), "Enemy3", "Enemy", at_x(kIn, {9, 2, -4})},
    {every(23, 3, 0), "Enemy3", "Enemy", at_x(kIn, {8, 1, -3})},
    {every(23, 5, 0.4), "Enemy1", "Enemy12", at_x(kIn, {8})},
    {every(26, 4, 0.4), "Enemy32", "Enemy", at_x(kIn, {8, 6, 0, 4})},
    {every(29, 5, 0.4), "Enemy1", "Enemy13", at_x(kIn, {-6})},
    {{32.5}, "Enemy21", "Enemy", at_x(kIn, {8})},
    {{32.8}, "Enemy23", "Enemy", at_x(kIn, {-2})},
    {{33.3}, "Enemy24", "Enemy", at_x(kIn, {9})},
    {{33.7}, "Enemy21", "Enemy", at_x(kIn, {-3})},
    {every(34, 3, 0), "Enemy24", "Enemy", at_x(kIn, {10, 8, 6})},
    {every(35, 3, 0), "Enemy23", "Enemy", at_x(kIn, {1, -1, -3})},
    {every(36, 4, 0.4), "Enemy32", "Enemy", at_x(kIn, {2, -1, -4, 6})},
};
const std::vector<Wave> kPhase2{
    {{2}, "Enemy15", "Enemy", at_x(kIn, {-4})},
    {{3}, "Enemy16", "Enemy", at_x(kIn, {-2})},
    {{4}, "Enemy21", "Enemy", at_x(kIn, {6})},
    {{5}, "Enemy22", "Enemy", at_x(kIn, {8})},
    {every(5.2, 3, 0.2), "Enemy15", "Enemy", at_x(kIn, {-6})},
    {{5.8, 6.2, 6.4, 6.6, 6.8}, "Enemy1", "Enemy11", at_x(kIn, {6})},
    {every(205, 3, 0.2), "Enemy15", "Enemy", at_x(kIn, {-5, -3, 6})},
};
const std::vector<Wave> kPhase3{
    {every(60.2, 2, 0), "Enemy15", "Enemy", at_x(kIn, {-4, -5})},
    {every(60.4, 3, 0.2), "Enemy15", "Enemy", at_x(kIn, {-6, -5, -4})},
    {every(62.2, 2, 0), "Enemy15", "Enemy", at_x(kIn, {-6, -5})},
    {every(62.4, 3, 0.2), "Enemy15", "Enemy", at_x(kIn, {-4, -5, -6})},
    {every(66, 3, 0.4), "Enemy32", "Enemy", at_x(kIn, {6, 0, -6})},
    {every(68, 3, 0.4), "Enemy32", "Enemy", at_x(kIn, {6, 0, -6})},
    {every(70, 3, 0.4), "Enemy32", "Enemy", at_x(kIn, {6, 0, -6})},
    {every(75, 2, 1), "EnemyMoai21", "Enemy", at_x(kNear, {6, -5})},
    {every(93, 2, 0), "EnemyMoai21", "Enemy", at_x(kNear, {6, -5})},
    {{105, 105.4, 105.8, 106, 106.4, 106.8, 107, 107.4, 107.8},
     "Enemy32",
     "Enemy",
     at_x(kIn, {6, -6, 2, -2, -6, 6, 0, -6, 1})},
    {every(108, 2, 0.8), "Enemy16", "Enemy", at_x(kLeft, {4, 6})},
};
const std::vector<Wave> kPhase4{
    {every(8, 3, 0.3), "Enemy16", "Enemy", at_x(kIn, {9, 7, 5})},
    {{10}, "Enemy16", "Enemy", at_x(kLeft, {-6})},
    {{12}, "Enemy32", "Enemy", at_x(kIn, {7})},
    {{20}, "Enemy16", "Enemy", at_x(kLeft, {6})},
    {{23}, "Enemy32", "Enemy", at_x(kIn, {7})},
    {{30}, "Enemy16", "Enemy", at_x(kLeft, {0})},
    {{33}, "Enemy32", "Enemy", at_x(kIn, {8})},
    {every(45, 2, 2), "Enemy16", "Enemy", at_x(kLeft, {-3, 4})},
};

std::vector<Spawn> expected(const std::vector<Wave>& waves, int phase) {
  return testing_support::in_firing_order(waves, kPhaseStart[phase - 1]);
}

void phases_check_points_and_music_at_their_game_times(const ZoneRun& run) {
  EXPECT_EQ(run.warnings, 0);
  const std::pair<const char*, double> lines[] = {
      {"Level2_1 Started", 0},   {"Backgroud Music Start", 0}, {"Level2_2 Started", 38},  {"Check Point 2", 244},
      {"Level2_3 Started", 244}, {"Level2_4 Started", 393},    {"Boss Music Start", 393}, {"Check Point 3", 393},
  };
  for (const auto& [message, at] : lines) EXPECT_NEAR(logged_at(run, message), at, 1e-6) << message;
  // Check point 2 just before phase 3's start line, check point 3 right after phase 4's.
  EXPECT_LT(line_index(run, "Check Point 2"), line_index(run, "Level2_3 Started"));
  EXPECT_LT(line_index(run, "Level2_4 Started"), line_index(run, "Check Point 3"));
  EXPECT_LT(line_index(run, "Level2_4 Started"), line_index(run, "Boss Music Start"));
}

void each_phase_takes_every_entry_of_its_table_in_firing_order(const ZoneRun& run) {
  const std::vector<std::vector<Wave>> phases{kPhase1, kPhase2, kPhase3, kPhase4};
  const size_t sizes[] = {67, 15, 34, 11};
  for (int p = 1; p <= 4; ++p) {
    SCOPED_TRACE("phase " + std::to_string(p));
    const std::vector<Spawn> want = expected(phases[static_cast<size_t>(p - 1)], p);
    ASSERT_EQ(want.size(), sizes[p - 1]);
    ASSERT_NO_FATAL_FAILURE(testing_support::expect_same_spawns(waves_of(run, p), want));
  }
  // Phase 2 reads 15 of its 17 entries: the last spawn, at 205.4 s, takes the fifteenth, y 6.
  const std::vector<Spawn> second = waves_of(run, 2);
  EXPECT_NEAR(second.back().time, 38 + 205.4, 1e-6);
  EXPECT_FLOAT_EQ(second.back().position.y, 6);
  // Phase 4's dart from the left at 10 s enters at x -21.5, y -6.
  const std::vector<Spawn> fourth = waves_of(run, 4);
  EXPECT_NEAR(fourth[3].time, 393 + 10, 1e-6);
  EXPECT_TRUE(near(fourth[3].position, {-21.5f, -6, 0}));
}

// The heads and burners each layout places (BG_EnemyGL2), as template counts.
std::map<std::string, int> layout(int number) {
  switch (number) {
    case 1: return {{"EnemyMoai11", 2}, {"EnemyMoai12B", 1}};
    case 2: return {{"EnemyMoai11", 1}, {"EnemyMoai12", 1}, {"EnemyMoai13", 1}};
    case 3: return {{"EnemyMoai14", 1}, {"EnemyMoai13", 1}};
    case 4: return {{"EnemyMoai11", 2}, {"EnemyMoai12", 1}, {"EnemyMoai12B", 1}, {"EnemyMoai14", 1}, {"EnemyMoai13", 2}};
    case 5: return {{"EnemyMoai11", 2}, {"EnemyMoai12", 1}, {"EnemyGun21", 1}};
    case 6: return {{"EnemyMoai14", 1}, {"EnemyGun22", 1}, {"EnemyMoai13", 1}};
    case 7: return {{"EnemyMoai11", 1}, {"EnemyMoai12B", 1}, {"EnemyMoai13", 2}};
    case 8: return {{"EnemyMoai11", 2}};
    case 9: return {{"EnemyMoai13", 1}, {"EnemyMoai14", 1}};
    default: return {};
  }
}

void forest_tiles_come_at_their_clock_values_with_their_heads(const ZoneRun& run) {
  struct Tile {
    double at;
    const char* templ;
    vec3 position;
    int layout;
  };
  // Up to phase 3 the zone clock reads the game time.
  const Tile want[] = {
      {33, "Tile_Forest1", {40, -8, 0}, 1},     {34, "Tile_Forest2", {43, 2, 0}, 2},
      {35, "Tile_Forest3", {60, 10, 0}, 3},     {37, "Tile_Forest4", {92, 0, 0}, 4},
      {39, "Tile_Forest5", {120, -8, 0}, 5},    {40, "Tile_Forest6", {115, 11, 0}, 6},
      {42, "Tile_Forest7", {172, -3, 0}, 9},    {44, "Tile_Forest7", {190, 11, 0}, 9},
      {46, "Tile_Forest7", {157, 4, 0}, 9},     {48, "Tile_Forest7", {200, 5, 0}, 9},
      {50, "Tile_Forest7", {210, -3.5f, 0}, 9}, {52, "Tile_Forest7", {232, 11, 0}, 9},
      {54, "Tile_Forest7", {240, 4, 0}, 9},     {56, "Tile_Forest7", {240, -5, 0}, 9},
      {245, "Tile_Forest8", {28, -8, 0}, 5},    {246, "Tile_Forest9", {44, 7, 0}, 8},
      {247, "Tile_Forest10", {61, -11, 0}, 0},  {247, "Tile_Forest11", {61, 10, 0}, 6},
      {249, "Tile_Forest12", {78, 12, 0}, 3},   {249, "Tile_Forest13", {78, -10, 0}, 7},
      {355, "Tile_Forest9", {20, 7, 0}, 8},     {356, "Tile_Forest10", {39, -11, 0}, 0},
      {356, "Tile_Forest11", {39, 10, 0}, 6},
  };
  std::vector<Spawn> tiles;
  std::copy_if(run.spawns.begin(), run.spawns.end(), std::back_inserter(tiles),
               [](const Spawn& s) { return s.templ.rfind("Tile_", 0) == 0; });
  ASSERT_EQ(tiles.size(), std::size(want));
  // Emplacements by the second they were placed in (their generator starts the frame after its tile).
  std::map<long, std::map<std::string, int>> placed;
  for (const Spawn& s : run.spawns)
    if (is_emplacement(s.templ)) ++placed[std::lround(s.time)][s.templ];
  std::map<long, std::map<std::string, int>> layouts;  // what the tiles of each moment should carry
  for (size_t i = 0; i < tiles.size(); ++i) {
    SCOPED_TRACE(want[i].templ + std::string(" at ") + std::to_string(want[i].at));
    EXPECT_EQ(tiles[i].templ, want[i].templ);
    EXPECT_NEAR(tiles[i].time, want[i].at, 1e-6);
    EXPECT_TRUE(near(tiles[i].position, want[i].position));
    EXPECT_EQ(tiles[i].tag, "Scene");
    EXPECT_TRUE(testing_support::same_rotation(tiles[i].rotation, engine::quat(1, 0, 0, 0)));
    for (const auto& [templ, n] : layout(want[i].layout)) layouts[std::lround(want[i].at)][templ] += n;
  }
  for (auto& [at, kinds] : layouts) std::erase_if(kinds, [](const auto& k) { return k.second == 0; });
  std::erase_if(layouts, [](const auto& l) { return l.second.empty(); });
  EXPECT_EQ(placed, layouts) << "each tile's heads and burners, placed as it is laid";
  // Every head is tagged "Enemy".
  for (const Spawn& s : run.spawns) {
    if (!is_emplacement(s.templ)) continue;
    EXPECT_EQ(s.tag, "Enemy") << s.templ;
  }
}

void the_boss_comes_as_phase_four_begins_and_slides_in(const ZoneRun& run) {
  std::vector<Spawn> bosses;
  std::copy_if(run.spawns.begin(), run.spawns.end(), std::back_inserter(bosses),
               [](const Spawn& s) { return s.templ == "L2_Boss"; });
  ASSERT_EQ(bosses.size(), 1u);
  EXPECT_NEAR(bosses[0].time, 393, 1e-6) << "393 s after the start of phase 1";
  EXPECT_TRUE(near(bosses[0].position, {21, -3, 0}));
  EXPECT_EQ(bosses[0].tag, "Enemy");
  EXPECT_NEAR(run.boss_x, 13.0f, 0.05f) << "it slid in to x 13 and stayed";
  EXPECT_FALSE(run.ground_stopped()) << "the forest goes on scrolling under the boss";
}

TEST(Zone2Timeline, FromItsStartThroughTheBossAndItsEscorts) {
  const ZoneRun run = run_zone2(393 + 47.5, 1);
  ASSERT_TRUE(run.booted);
  TIMELINE_CHECK(phases_check_points_and_music_at_their_game_times, run);
  TIMELINE_CHECK(each_phase_takes_every_entry_of_its_table_in_firing_order, run);
  TIMELINE_CHECK(forest_tiles_come_at_their_clock_values_with_their_heads, run);
  TIMELINE_CHECK(the_boss_comes_as_phase_four_begins_and_slides_in, run);
}

TEST(Zone2TimelineMusicOff, LogsBothMusicsStopped) {
  const ZoneRun silent = run_zone2(393.5, 0);
  ASSERT_TRUE(silent.booted);
  EXPECT_NEAR(logged_at(silent, "Backgroud Music Stop"), 0, 1e-6);
  EXPECT_NEAR(logged_at(silent, "Boss Music Stop"), 393, 1e-6);
  EXPECT_EQ(logged_at(silent, "Backgroud Music Start"), -1);
  EXPECT_EQ(logged_at(silent, "Boss Music Start"), -1);
}

// The boss killed 9 s into phase 4 (reached at once by the shortcut): the escorts due from 10 s on
// never come, the run is saved into zone 3 and the game scene reloads into it.
TEST(Zone2BossDefeat, KillingTheBossCancelsItsEscortsAndOpensZoneThree) {
  testing_support::TempDir data;
  game::MenuStart::which_zone = 2;
  app::Session session(testing_support::invincible_zone_options(data.path(), 2, 4));
  engine::LogCapture capture(session.engine().log());
  std::ostringstream err;
  ASSERT_LT(session.boot(err), 0) << err.str();
  engine::Engine& e = session.engine();
  std::vector<Spawn> spawns;
  testing_support::record_spawns(e, spawns);
  e.run_seconds(9.0, 1.0 / 60.0);
  EXPECT_NEAR(logged_at(capture.entries(), "Level2_4 Started"), 0, 1e-6);
  engine::GameObject* boss = testing_support::find_root(e, "L2_Boss");
  ASSERT_NE(boss, nullptr) << "the boss is there at once";
  auto* ship = e.find_object_of_type<game::PlayerController1>();
  ASSERT_NE(ship, nullptr);
  auto* hp = boss->get_component<game::DamageManager>();
  hp->ApplyDamage(10, &ship->game_object());
  ASSERT_NE(boss->find_child("head"), nullptr);
  EXPECT_GT(boss->find_child("head")->flash, 0.0f) << "a hit flashes the head";
  hp->ApplyDamage(hp->HP, &ship->game_object());
  const double died = e.time().time();
  e.run_seconds(2.5, 1.0 / 60.0);
  EXPECT_EQ(std::count_if(spawns.begin(), spawns.end(),
                          [&](const Spawn& s) { return is_wave(s.templ) && s.time > died; }),
            0)
      << "no escort after the boss fell";
  EXPECT_EQ(e.store().get_int("which_zone", 0), 3);
  EXPECT_EQ(e.store().get_int("play_zone", 0), 3);
  e.run_seconds(1.0, 1.0 / 60.0);  // the reload falls due 3 s after the death
  auto* ui = e.find_object_of_type<game::GameUI>();
  ASSERT_NE(ui, nullptr);
  EXPECT_TRUE(ui->game_object().get_component<game::Level3>()->enabled());
  EXPECT_FALSE(ui->game_object().get_component<game::Level2>()->enabled());
  EXPECT_EQ(capture.count_at_least(engine::LogLevel::warning), 0);
  game::MenuStart::which_zone = game::MenuStart::play_zone = 1;
  game::GameManager::Score = 0;
  game::GameUI::scense_stop = false;
}

TEST(Zone2Content, TheContentCheckReportsTheZoneComplete) {
  const std::vector<std::string> problems = app::zone_problems(2);
  EXPECT_TRUE(problems.empty()) << problems.front();
}

}  // namespace
