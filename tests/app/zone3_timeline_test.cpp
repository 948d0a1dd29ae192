// Zone 3 as shipped, run headless from its start to its boss with the ship invincible: every phase
// begins at its game time, each phase's spawns take their position table's entries in firing order
// (the fire columns an x, the fire dragons a y and, in order, an x of their own), the flames and
// suns come at their clock values and places, the check points and both musics fall where they
// should, the fire bird comes 297 s after the start, and its death ends the zone: nothing more of
// zone 3 is made and the game scene reloads into zone 4. Then the content check calls the zone
// complete, and the shortcut into phase 4 meets the boss at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/content.h"
#include "engine/core/log.h"
#include "game/levels/level_scripts.h"
#include "game/state/tags.h"
#include "game/weapons/damage_manager.h"
#include "helpers/files.h"
#include "helpers/math_asserts.h"
#include "helpers/temp_dir.h"
#include "helpers/zone_timeline.h"

namespace {

using engine::vec3;
using testing_support::line_index;
using testing_support::logged_at;
using testing_support::near;
using testing_support::Spawn;

// What the level script makes: the waves, the columns and dragons, and the clock's flames and suns.
bool is_scripted(const std::string& templ) {
  static const std::set<std::string> made{
      "Enemy1",        "Enemy15",       "Enemy16",       "Enemy21",       "Enemy22",       "Enemy23",
      "Enemy24",       "Enemy3",        "Enemy32",       "Enemy61",       "EnemyFire1",    "EnemyFire2",
      "EnemyFDragon1", "EnemyFDragon2", "EnemyFDragon3", "EnemyFDragon4", "EnemyFDragon5", "EnemyFDragon6",
      "Fire1",         "Fire2",         "Fire3",         "Sun",           "L3_Boss"};
  return made.contains(templ);
}
bool is_clock_piece(const std::string& templ) {
  return templ == "Fire1" || templ == "Fire2" || templ == "Fire3" || templ == "Sun";
}

struct ZoneRun : testing_support::TimelineRun {
  double boss_killed_at = -1;
  int boss_hp = 0;  // at the kill
};

// Zone 3 from its start, with the fire bird shot down `kill_after` seconds after it came.
ZoneRun run_zone3(double seconds, int phase = 1, double kill_after = 3.0, int music = 1) {
  ZoneRun out;
  engine::ObjectHandle boss;
  double boss_at = -1;
  testing_support::TimelinePlay play{.zone = 3, .phase = phase, .music = music, .seconds = seconds};
  play.keep = is_scripted;
  play.on_spawn = [&](engine::Engine& e, const engine::GameObject& obj, const engine::Template& t) {
    if (t.name == "L3_Boss") {
      boss = obj.handle();
      boss_at = e.time().time();
    }
  };
  play.after_frame = [&](engine::Engine& e) {
    engine::GameObject* bird = e.get(boss);
    if (bird && out.boss_killed_at < 0 && e.time().time() >= boss_at + kill_after - 1e-6) {
      engine::GameObject* hull = bird->find_child("hull");
      auto* hp = hull ? hull->get_component<game::DamageManager>() : nullptr;
      if (!hp) {
        ADD_FAILURE() << "the fire bird has no hit points on its hull";
        return false;
      }
      out.boss_hp = hp->HP;
      engine::GameObject* ship = e.find_with_tag(game::GameTags::get().Player);
      if (!ship) {
        ADD_FAILURE() << "no ship to shoot the fire bird down";
        return false;
      }
      hp->ApplyDamage(hp->HP, ship);
      out.boss_killed_at = e.time().time();
    }
    return true;
  };
  testing_support::play_timeline<game::Level3>(play, out);
  return out;
}

// Phases begin at 0, 40, 152 and 295 s of game time; the boss comes at 297.
constexpr double kPhaseStart[] = {0, 40, 152, 295, 1e9};
constexpr double kBossAt = 297;

// One scheduled row of a phase: the template, the tag, the times after the phase began and the
// table entries its calls read, one per call.
struct Row {
  const char* templ;
  const char* tag;
  std::vector<double> at;
  std::vector<float> entry;
};

const std::vector<Row> kPhase1{
    {"Enemy1", "Enemy11", {3, 3.4, 3.8, 4.2, 4.6}, {5, 5, 5, 5, 5}},
    {"Enemy1", "Enemy12", {6, 6.4, 6.8, 7.2, 7.6}, {-6, -6, -6, -6, -6}},
    {"Enemy1", "Enemy13", {9, 9.4, 9.8, 10.2, 10.6}, {8, 8, 8, 8, 8}},
    {"Enemy61", "Enemy", {12}, {0}},
    {"Enemy21", "Enemy", {12.2, 12.4}, {-5, 8}},
    {"Enemy21", "Enemy", {13.8}, {10}},
    {"Enemy15", "Enemy", {14, 14.4, 14.8}, {-6, -6, -6}},
    {"Enemy16", "Enemy", {15}, {-6}},
    {"Enemy15", "Enemy", {15.2}, {-6}},
    {"Enemy16", "Enemy", {15.4}, {8}},
    {"Enemy15", "Enemy", {15.6}, {8}},
    {"Enemy16", "Enemy", {15.8, 16.2, 16.6}, {8, 8, 8}},
    {"Enemy61", "Enemy", {18, 18.2}, {7, -7}},
    {"Enemy61", "Enemy", {24}, {0}},
    {"Enemy23", "Enemy", {25.8, 26.2, 26.6}, {-7, -4, -1}},
    {"Enemy24", "Enemy", {26.8, 27.2, 27.6}, {7, 4, 1}},
    {"Enemy22", "Enemy", {28}, {9}},
    {"Enemy32", "Enemy", {29, 29.5, 30, 30.5}, {-7, 2, -2, 7}},
    {"Enemy24", "Enemy", {31, 31.2, 31.4, 31.8}, {6, 4, 2, 0}},
    {"Enemy16", "Enemy", {32, 32.4, 32.8}, {4, 0, -4}},
    {"Enemy61", "Enemy", {33, 33.2, 33.4}, {6, 0, -6}},
    {"Enemy1", "Enemy11", {36, 36.4, 36.8, 37.2, 37.6}, {5, 5, 5, 5, 5}},
    {"Enemy16", "Enemy", {37.8, 38.1, 38.4, 38.7, 39}, {-6, -6, -6, -6, -6}},
};
const std::vector<Row> kPhase2{
    {"Enemy61", "Enemy", {3}, {5}},
    {"Enemy15", "Enemy", {6, 7, 8}, {0, -3, -5}},
    {"EnemyFire1", "Enemy", {10}, {12}},
    {"Enemy15", "Enemy", {12, 13}, {5, 8}},
    {"Enemy16", "Enemy", {14, 15}, {0, -3}},
    {"EnemyFire1", "Enemy", {17}, {2}},
    {"Enemy3", "Enemy", {17.3}, {4}},
    {"Enemy21", "Enemy", {18}, {0}},
    {"Enemy32", "Enemy", {18.5}, {-2}},
    {"Enemy23", "Enemy", {18.8}, {-3}},
    {"Enemy3", "Enemy", {19.3}, {1}},
    {"Enemy24", "Enemy", {20.6}, {9}},
    {"Enemy15", "Enemy", {21, 21.3, 21.6, 21.9}, {2, 2, 2, 2}},
    {"EnemyFire1", "Enemy", {22.2, 22.4}, {7, -8}},
    {"Enemy15", "Enemy", {23.3, 23.6, 23.9}, {7, 5, 4}},
    {"Enemy61", "Enemy", {25, 26}, {6, -1}},
    {"EnemyFire1", "Enemy", {26.5}, {0}},
    {"EnemyFire2", "Enemy", {30}, {-2}},
    {"Enemy24", "Enemy", {31.6, 32, 32.6}, {9, 7, 5}},
    {"Enemy23", "Enemy", {33.6, 34, 34.6}, {-5, -4, -3}},
    {"EnemyFire2", "Enemy", {35}, {5}},
    {"EnemyFire1", "Enemy", {36, 36.5}, {-13, 13}},
    {"Enemy16", "Enemy", {36.7, 37, 37.3, 37.6}, {5, 4, 3, 5}},
    {"EnemyFire1", "Enemy", {38}, {0}},
    {"Enemy32", "Enemy", {38.5}, {3}},
    {"Enemy3", "Enemy", {39}, {0}},
    {"Enemy32", "Enemy", {39.5, 40}, {-3, 5}},
    {"Enemy3", "Enemy", {40.5}, {0}},
    {"Enemy32", "Enemy", {41}, {-5}},
    {"EnemyFire1", "Enemy", {42, 43}, {-9, 1}},
    {"EnemyFire2", "Enemy", {43.5}, {0}},
    {"EnemyFire1", "Enemy", {44}, {9}},
    {"Enemy24", "Enemy", {44.2, 44.6, 44.8}, {9, 8, 7}},
    {"Enemy23", "Enemy", {45, 45.6}, {-6, 7}},
    {"Enemy61", "Enemy", {46.5, 47}, {5, -1}},
    {"EnemyFire1", "Enemy", {47.5}, {0}},
    {"EnemyFire2", "Enemy", {50}, {-4}},
    {"EnemyFire1", "Enemy", {51}, {0}},
    {"Enemy15", "Enemy", {52.3, 52.6, 52.9, 53.2}, {2, -2, 2, -2}},
    {"EnemyFire1", "Enemy", {54.5}, {-10}},
    {"EnemyFire2", "Enemy", {55}, {-3}},
    {"EnemyFire1", "Enemy", {57}, {5}},
    {"EnemyFire2", "Enemy", {58}, {-7}},
    {"EnemyFire1", "Enemy", {59}, {-2}},
    {"Enemy16", "Enemy", {59.3, 59.6, 59.9, 60.2, 60.5}, {3, 3, 3, 3, 3}},
    {"Enemy16", "Enemy", {61.3, 61.6, 61.9, 62.2, 62.5}, {-3, -3, -3, -3, -3}},
    {"Enemy1", "Enemy11", {74.3, 74.6, 74.9, 75.2, 75.5}, {3, 3, 3, 3, 3}},
    {"Enemy1", "Enemy12", {76.3, 76.6, 76.9, 77.2, 77.5}, {-4, -4, -4, -4, -4}},
    {"Enemy3", "Enemy", {99.6, 99.9, 100.2, 100.5}, {6, 3, -3, -6}},
    {"Enemy32", "Enemy", {110, 110.2, 110.4, 110.6}, {6, 3, -3, -6}},
};
const std::vector<Row> kPhase3{
    {"Enemy22", "Enemy", {3.5, 3.9, 4.3}, {9, 8, 7}},
    {"EnemyFDragon2", "Enemy", {6.5}, {-4}},
    {"Enemy22", "Enemy", {7}, {0}},
    {"Enemy15", "Enemy", {8}, {-2}},
    {"Enemy22", "Enemy", {9}, {2}},
    {"Enemy15", "Enemy", {13.5, 13.9, 14.3}, {9, 8, 7}},
    {"Enemy16", "Enemy", {19.3, 19.6, 19.9}, {9, 8, 7}},
    {"EnemyFDragon1", "Enemy", {22}, {-4}},
    {"EnemyFDragon4", "Enemy", {25}, {6}},
    {"EnemyFDragon3", "Enemy", {42}, {-6}},
    {"EnemyFDragon6", "Enemy", {50}, {5}},
    {"EnemyFDragon5", "Enemy", {56}, {7}},
    {"EnemyFDragon6", "Enemy", {64}, {5}},
    {"EnemyFDragon5", "Enemy", {69}, {8}},
    {"EnemyFDragon4", "Enemy", {70}, {7}},
    {"EnemyFDragon1", "Enemy", {73}, {0}},
    {"EnemyFDragon4", "Enemy", {85}, {0}},
    {"EnemyFDragon3", "Enemy", {88}, {-3}},
    {"EnemyFDragon5", "Enemy", {103}, {8}},
    {"EnemyFDragon6", "Enemy", {105}, {12}},
    {"EnemyFDragon2", "Enemy", {115}, {-2}},
    {"Enemy15", "Enemy", {123.5, 123.9, 124.3, 124.5, 124.9, 125.3, 125.5, 125.9, 126.3}, {0, 1, 3, 0, 1, 3, 0, 1, 3}},
    {"Enemy15", "Enemy", {127.5, 127.9, 128.3, 128.5, 128.9, 129.3, 129.5, 129.9, 130.3, 130.5, 130.9, 131.3}, {0, 1, 3, -1, 0, 2, -1, 0, 2, 0, 1, 3}},
    {"Enemy15", "Enemy", {132.5, 133.9, 134.3}, {0, 1, 3}},
    {"Enemy3", "Enemy", {137.5, 137.9}, {-7, 7}},
    {"Enemy22", "Enemy", {138.3}, {-5}},
    {"Enemy3", "Enemy", {138.9}, {5}},
    {"Enemy22", "Enemy", {139.3}, {0}},
};

// The fire dragons' own x table, read in order through phase 3.
const float kDragonX[] = {12, 6, 20, -7, -2, -1, 12, -12, 8, -5, 14, -15, -12, 13, 13};

// A phase's rows as the zone places them: the waves at x 25 (the bats at 22) on the entry's height,
// the fire columns at the entry's x on the ground, the dragons on the entry's height at the next x
// of their own table.
std::vector<testing_support::Wave> placed(const std::vector<Row>& rows) {
  std::vector<testing_support::Wave> out;
  size_t dragon = 0;
  for (const Row& w : rows) {
    testing_support::Wave row{w.at, w.templ, w.tag, {}};
    const std::string t = w.templ;
    for (const float v : w.entry) {
      vec3 p{25, v, 0};
      if (t == "Enemy61") p = {22, v, 0};
      if (t == "EnemyFire1") p = {v, -8, 0};
      if (t == "EnemyFire2") p = {v, -12, 0};
      if (t.rfind("EnemyFDragon", 0) == 0) p = {kDragonX[dragon++], v, 0};
      row.where.push_back(p);
    }
    out.push_back(std::move(row));
  }
  return out;
}

// In firing order; `listed` receives the place of each in the phase's table.
std::vector<Spawn> expected(const std::vector<Row>& rows, int phase, std::vector<size_t>& listed) {
  return testing_support::in_firing_order(placed(rows), kPhaseStart[phase - 1], &listed);
}

// What a phase's table placed: all the script makes in it but the clock's pieces and the boss.
std::vector<Spawn> spawns_of(const ZoneRun& run, int phase) {
  return testing_support::spawns_in_phase(run.spawns, kPhaseStart, phase, [](const std::string& templ) {
    return !is_clock_piece(templ) && templ != "L3_Boss";
  });
}

void phases_check_points_and_music_at_their_game_times(const ZoneRun& run) {
  EXPECT_EQ(run.warnings, 0);
  const std::pair<const char*, double> lines[] = {
      {"Level3_1 Started", 0},   {"Backgroud Music Start", 0}, {"Level3_2 Started", 40},
      {"Check Point 2", 151},    {"Level3_3 Started", 152},    {"Level3_4 Started", 295},
      {"Boss Music Start", 295}, {"Check Point 3", 296},
  };
  for (const auto& [message, at] : lines) EXPECT_NEAR(logged_at(run, message), at, 1e-6) << message;
  EXPECT_LT(line_index(run, "Level3_4 Started"), line_index(run, "Boss Music Start"));
  EXPECT_LT(line_index(run, "Level3_1 Started"), line_index(run, "Backgroud Music Start"));
}

void each_phase_takes_every_entry_of_its_table_in_firing_order(const ZoneRun& run) {
  const std::vector<std::vector<Row>> phases{kPhase1, kPhase2, kPhase3};
  const size_t sizes[] = {63, 100, 56};
  for (int p = 1; p <= 3; ++p) {
    SCOPED_TRACE("phase " + std::to_string(p));
    std::vector<size_t> listed;
    const std::vector<Spawn> want = expected(phases[static_cast<size_t>(p - 1)], p, listed);
    ASSERT_EQ(want.size(), sizes[p - 1]);
    ASSERT_NO_FATAL_FAILURE(testing_support::expect_same_spawns(spawns_of(run, p), want));
    for (size_t i = 0; i < want.size(); ++i)
      EXPECT_EQ(listed[i], i) << "spawn " << i << ": spawns take their entries in firing order";
  }
  // Phase 2 mixes 22 fire columns (their x) with 78 waves (their y) on one index.
  const std::vector<Spawn> second = spawns_of(run, 2);
  EXPECT_EQ(std::count_if(second.begin(), second.end(),
                          [](const Spawn& s) { return s.templ.rfind("EnemyFire", 0) == 0; }),
            22);
  // Phase 3's first dragon, 6.5 s in, takes entry 3 of its table (y -4) and the first x, 12.
  const std::vector<Spawn> third = spawns_of(run, 3);
  ASSERT_GT(third.size(), 3u);
  EXPECT_EQ(third[3].templ, "EnemyFDragon2");
  EXPECT_NEAR(third[3].time, 152 + 6.5, 1e-6);
  EXPECT_TRUE(near(third[3].position, {12, -4, 0}));
  EXPECT_TRUE(spawns_of(run, 4).empty()) << "phase 4 holds only the boss";
}

void the_clock_sends_flames_in_phase_two_and_suns_in_phase_three(const ZoneRun& run) {
  struct Piece {
    double at;
    const char* templ;
    vec3 position;
  };
  // Clock value minus the phase's clock start (41 or 153), plus the phase's start in game time.
  const Piece want[] = {
      {40 + 1, "Fire1", {40, -8.5f, 0}}, {40 + 26, "Fire1", {42, -8.5f, 0}}, {40 + 49, "Fire2", {40, 0, 0}},
      {40 + 59, "Fire2", {40, 7, 0}},    {40 + 60, "Fire3", {40, -8, 0}},    {40 + 69, "Fire3", {40, -8, 0}},
      {40 + 74, "Fire2", {40, 0, 0}},    {152 + 1, "Sun", {25, -7, 0}},      {152 + 4, "Sun", {40, 10, 0}},
      {152 + 21, "Sun", {39, -4, 0}},    {152 + 52, "Sun", {30, 8, 0}},      {152 + 72, "Sun", {35, 0, 0}},
      {152 + 92, "Sun", {35, 12, 0}},    {152 + 93, "Sun", {35, -8, 0}},
  };
  std::vector<Spawn> pieces;
  std::copy_if(run.spawns.begin(), run.spawns.end(), std::back_inserter(pieces),
               [](const Spawn& s) { return is_clock_piece(s.templ); });
  ASSERT_EQ(pieces.size(), std::size(want));
  for (size_t i = 0; i < pieces.size(); ++i) {
    SCOPED_TRACE(std::string(want[i].templ) + " at " + std::to_string(want[i].at));
    EXPECT_EQ(pieces[i].templ, want[i].templ);
    EXPECT_NEAR(pieces[i].time, want[i].at, 1e-6);
    EXPECT_TRUE(near(pieces[i].position, want[i].position));
    EXPECT_EQ(pieces[i].tag, "Enemy");
  }
}

void the_boss_comes_297_s_in_and_its_death_ends_the_zone(const ZoneRun& run) {
  std::optional<Spawn> boss;
  for (const Spawn& s : run.spawns)
    if (s.templ == "L3_Boss") boss = s;
  ASSERT_TRUE(boss);
  EXPECT_NEAR(boss->time, kBossAt, 1e-6);
  EXPECT_TRUE(near(boss->position, {29, 0, 0}));
  EXPECT_EQ(boss->tag, "Enemy");
  ASSERT_GT(run.boss_killed_at, 0);
  EXPECT_GT(run.boss_hp, 2000) << "a fight of a minute or more";
  // The level script stops: nothing of zone 3 is made after its boss, and the game scene reloads
  // 3 s later into zone 4.
  for (const Spawn& s : run.spawns) {
    if (s.time > run.boss_killed_at + 1e-6) {
      EXPECT_TRUE(s.templ != "L3_Boss" && !is_clock_piece(s.templ) && s.time > run.boss_killed_at + 2.9)
          << s.templ << " at " << s.time;
    }
  }
  const double next = logged_at(run, "Level4_1 Started", run.boss_killed_at);
  EXPECT_GT(next, run.boss_killed_at + 2.9);
  EXPECT_LT(next, run.boss_killed_at + 3.2);
}

TEST(Zone3Timeline, FromItsStartToItsBossAndOnToZoneFour) {
  const ZoneRun run = run_zone3(kBossAt + 3 + 3.5);
  ASSERT_TRUE(run.booted);
  TIMELINE_CHECK(phases_check_points_and_music_at_their_game_times, run);
  TIMELINE_CHECK(each_phase_takes_every_entry_of_its_table_in_firing_order, run);
  TIMELINE_CHECK(the_clock_sends_flames_in_phase_two_and_suns_in_phase_three, run);
  TIMELINE_CHECK(the_boss_comes_297_s_in_and_its_death_ends_the_zone, run);
}

TEST(Zone3TimelineShortcut, PhaseFourMeetsTheBossAtOnce) {
  const ZoneRun run = run_zone3(2.5, 4, 100);
  ASSERT_TRUE(run.booted);
  EXPECT_EQ(run.warnings, 0);
  EXPECT_EQ(logged_at(run, "Level3_1 Started"), -1);
  EXPECT_NEAR(logged_at(run, "Level3_4 Started"), 0, 1e-6);
  EXPECT_NEAR(logged_at(run, "Check Point 3"), 1, 1e-6);
  EXPECT_LT(line_index(run, "Backgroud Music Start"), line_index(run, "Boss Music Start"));
  // Besides the boss, only the flames and suns the skipped phases laid, carried to where they
  // would have drifted by now (and at once removed where they would have gone).
  std::vector<Spawn> bosses;
  for (const Spawn& s : run.spawns) {
    if (s.templ == "L3_Boss")
      bosses.push_back(s);
    else
      EXPECT_TRUE(is_clock_piece(s.templ) && s.time == 0) << s.templ << " at " << s.time;
  }
  ASSERT_EQ(bosses.size(), 1u);
  EXPECT_NEAR(bosses[0].time, 2, 1e-6);
}

TEST(Zone3Content, TheContentCheckCallsTheZoneComplete) {
  const std::vector<std::string> problems = app::zone_problems(3);
  EXPECT_TRUE(problems.empty()) << problems.front();
  testing_support::TempDir dir;
  const std::string out = dir.path() + "/check.txt";
  const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + std::string(ZONEFALL_BINARY) +
                          " --check-content > " + out + " 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  const std::string report = testing_support::read_bytes(out);
  EXPECT_NE(report.find("zone 3 (Level3): complete\n"), std::string::npos) << report;
  EXPECT_NE(report.find("fd_xposition 15 of 15 read"), std::string::npos) << report;
}

TEST(Zone3TimelineMusicOff, LogsBothMusicsStopped) {
  // The menu's music switch off: the theme is not started, nor the boss music in phase 4.
  const ZoneRun silent = run_zone3(1.0, 4, 100, 0);
  ASSERT_TRUE(silent.booted);
  EXPECT_NEAR(logged_at(silent, "Backgroud Music Stop"), 0, 1e-6);
  EXPECT_NEAR(logged_at(silent, "Boss Music Stop"), 0, 1e-6);
  EXPECT_EQ(logged_at(silent, "Backgroud Music Start"), -1);
  EXPECT_EQ(logged_at(silent, "Boss Music Start"), -1);
}

}  // namespace
