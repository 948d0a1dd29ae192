// Zone 1 as shipped, run headless from its start to its boss with the ship invincible (or absent):
// every phase begins at its game time, each phase's waves take their position table's entries in
// firing order with their formation tags, the ground tiles come at their clock values and places,
// the check points, the backdrop and the boss fall where they should and the ground stops with the
// boss. The same zone with music off, and the shortcut straight into its boss phase.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/window.h"
#include "game/levels/level_scripts.h"
#include "helpers/math_asserts.h"
#include "helpers/temp_dir.h"
#include "helpers/zone_timeline.h"

namespace {

using engine::vec3;
using testing_support::line_index;
using testing_support::logged_at;
using testing_support::near;
using testing_support::Spawn;
using testing_support::Wave;

struct ZoneRun : testing_support::TimelineRun {
  struct Gone {
    std::string templ;
    float last_x;  // where it was seen last
  };
  std::vector<Gone> removed;  // scenery and enemies, in the order they went
  int enemies_left = 0;       // at the end of the run
};

// The templates the script's wave calls spawn (not the emplacements the tiles carry, nor what those
// release).
bool is_wave(const std::string& templ) {
  static const std::set<std::string> waves{"Enemy1",  "Enemy15", "Enemy16", "Enemy21", "Enemy22", "Enemy23", "Enemy24",
                                           "Enemy3",  "Dragon1", "Dragon2", "Dragon3", "Dragon4"};
  return waves.contains(templ);
}

ZoneRun run_zone1(double seconds, int music, int phase = 1) {
  ZoneRun out;
  struct Watched {
    engine::ObjectHandle handle;
    std::string templ;
    float x;
  };
  std::vector<Watched> watched;
  testing_support::TimelinePlay play{.zone = 1, .phase = phase, .music = music, .seconds = seconds};
  play.on_spawn = [&](engine::Engine&, const engine::GameObject& obj, const engine::Template& t) {
    if (is_wave(t.name) || t.name.rfind("Tile_", 0) == 0) watched.push_back({obj.handle(), t.name, obj.position().x});
  };
  play.after_frame = [&](engine::Engine& e) {
    std::erase_if(watched, [&](Watched& w) {
      const engine::GameObject* seen = e.get(w.handle);
      if (!seen)
        out.removed.push_back({w.templ, w.x});
      else
        w.x = seen->position().x;
      return !seen;
    });
    return true;
  };
  testing_support::play_timeline<game::Level1>(play, out);
  out.enemies_left = static_cast<int>(
      std::count_if(watched.begin(), watched.end(), [](const Watched& w) { return is_wave(w.templ); }));
  return out;
}

// Phases begin at 0, 32, 182 and 320 s of game time.
constexpr double kPhaseStart[] = {0, 32, 182, 320, 1e9};

// The wave spawns of one phase, in firing order.
std::vector<Spawn> waves_of(const ZoneRun& run, int phase) {
  return testing_support::spawns_in_phase(run.spawns, kPhaseStart, phase, is_wave);
}

// What each wave of zone 1 is: the heights, templates and tags, written out from the zone's tables;
// the dragons come in at places of their own, just in front of the ground.
Wave row(std::vector<double> at, const std::string& templ, const char* tag, const std::vector<float>& ys) {
  const float x = templ == "Dragon1"   ? 4
                  : templ == "Dragon2" ? -11
                  : templ == "Dragon3" ? 18
                  : templ == "Dragon4" ? -1
                                       : 25;
  const float z = templ.rfind("Dragon", 0) == 0 ? 0.1f : 0.0f;
  Wave w{std::move(at), templ, tag, {}};
  for (float y : ys) w.where.push_back({x, y, z});
  return w;
}
using testing_support::every;

const std::vector<Wave> kPhase1{
    row(every(3, 5, 0.4), "Enemy1", "Enemy11", {5}),
    row(every(6, 5, 0.4), "Enemy1", "Enemy12", {-5}),
    row(every(9, 5, 0.4), "Enemy1", "Enemy13", {7}),
    row(every(12, 5, 0.4), "Enemy1", "Enemy14", {-5}),
    row({15}, "Enemy21", "Enemy", {9}),
    row({15.5}, "Enemy22", "Enemy", {2}),
    row({16}, "Enemy21", "Enemy", {-4}),
    row(every(17, 3, 0), "Enemy24", "Enemy", {9, 7, 5}),
    row(every(17.5, 3, 0), "Enemy23", "Enemy", {1, -1, -3}),
    row(every(18, 5, 0.4), "Enemy1", "Enemy11", {-6}),
    row(every(21, 3, 0), "Enemy3", "Enemy", {9, 2, -4}),
    row(every(23, 3, 0), "Enemy3", "Enemy", {8, 1, -3}),
    row(every(23, 5, 0.4), "Enemy1", "Enemy12", {8}),
    row(every(26, 5, 0.4), "Enemy1", "Enemy13", {-5}),
    row({29.5}, "Enemy21", "Enemy", {8}),
    row({29.8}, "Enemy23", "Enemy", {-2}),
    row({30.3}, "Enemy24", "Enemy", {9}),
    row({31}, "Enemy21", "Enemy", {-3}),
};
const std::vector<Wave> kPhase2{
    row(every(5, 2, 1), "Enemy21", "Enemy", {5, -2}),
    row({10}, "Enemy22", "Enemy", {0}),
    row(every(12, 2, 2), "Enemy15", "Enemy", {3, -3}),
    row({17}, "Enemy16", "Enemy", {6}),
    row({20}, "Enemy16", "Enemy", {-2}),
    row({22}, "Enemy16", "Enemy", {3}),
    row({23}, "Enemy16", "Enemy", {4}),
    row({25}, "Enemy16", "Enemy", {0}),
    row({27}, "Enemy16", "Enemy", {-1}),
    row(every(60, 3, 0.3), "Enemy21", "Enemy", {5, 3, 1}),
    row(every(65, 3, 0.3), "Enemy21", "Enemy", {5, 3, 1}),
    row(every(67, 3, 0.3), "Enemy15", "Enemy", {5, 3, 1}),
    row(every(90, 3, 1), "Enemy16", "Enemy", {0, 4, -4}),
    row(every(113, 6, 1), "Enemy16", "Enemy", {-7, -4, -2, 7, 4, 6}),
    row(every(137, 3, 0.3), "Enemy16", "Enemy", {-7, -4, -2}),
    row(every(139, 3, 0.3), "Enemy16", "Enemy", {7, 4, 6}),
    row(every(142, 3, 0.3), "Enemy3", "Enemy", {7, 0, -6}),
    row(every(148, 5, 0.4), "Enemy1", "Enemy11", {8}),
};
const std::vector<Wave> kPhase3{
    row(every(3, 5, 0.4), "Enemy1", "Enemy11", {8}),
    row(every(5, 5, 0.4), "Enemy1", "Enemy12", {-4}),
    row(every(7, 3, 0), "Enemy23", "Enemy", {3, 0, -3}),
    row(every(7.5, 3, 0), "Enemy24", "Enemy", {5, 2, -1}),
    row({8.5}, "Enemy15", "Enemy", {0}),
    row({10}, "Enemy16", "Enemy", {-1}),
    row({16}, "Dragon1", "Enemy", {-11}),
    row({30}, "Dragon2", "Enemy", {-11}),
    row({40}, "Dragon3", "Enemy", {13}),
    row({50}, "Dragon4", "Enemy", {-11}),
    row({64}, "Dragon1", "Enemy", {-11}),
    row({70}, "Dragon2", "Enemy", {-11}),
    row({80}, "Dragon4", "Enemy", {-11}),
};

// The waves' single spawns, in firing order (ties in the order listed, as they were scheduled).
std::vector<Spawn> expected(const std::vector<Wave>& waves, int phase) {
  return testing_support::in_firing_order(waves, kPhaseStart[phase - 1]);
}

// The checks of one run from the zone's start to its boss; ctest runs each test in a process of its
// own, so they share the run by being one test.
void phases_check_points_and_music_at_their_game_times(const ZoneRun& run) {
  EXPECT_EQ(run.warnings, 0);
  const std::pair<const char*, double> lines[] = {
      {"Level1_1 Started", 0},   {"Backgroud Music Start", 0}, {"Level1_2 Started", 32},  {"Check Point 2", 181.6},
      {"Level1_3 Started", 182}, {"Level1_4 Started", 320},    {"Boss Music Start", 320}, {"Check Point 3", 320},
  };
  for (const auto& [message, at] : lines) EXPECT_NEAR(logged_at(run, message), at, 1e-6) << message;
  EXPECT_LT(line_index(run, "Level1_4 Started"), line_index(run, "Check Point 3"));
  EXPECT_LT(line_index(run, "Level1_1 Started"), line_index(run, "Backgroud Music Start"));
}

void each_phase_takes_every_entry_of_its_table_in_firing_order(const ZoneRun& run) {
  const std::vector<std::vector<Wave>> phases{kPhase1, kPhase2, kPhase3};
  const size_t sizes[] = {54, 43, 25};
  for (int p = 1; p <= 3; ++p) {
    SCOPED_TRACE("phase " + std::to_string(p));
    const std::vector<Spawn> want = expected(phases[static_cast<size_t>(p - 1)], p);
    ASSERT_EQ(want.size(), sizes[p - 1]);
    ASSERT_NO_FATAL_FAILURE(testing_support::expect_same_spawns(waves_of(run, p), want));
  }
  // The three heavies at 21 s take entries 34 to 36 after the 34 spawns before them.
  const std::vector<Spawn> first = waves_of(run, 1);
  for (size_t i = 34; i < 37; ++i) {
    EXPECT_EQ(first[i].templ, "Enemy3");
    EXPECT_NEAR(first[i].time, 21, 1e-6);
  }
  EXPECT_TRUE(waves_of(run, 4).empty()) << "phase 4 brings only its boss";
}

void the_sand_wall_skips_an_entry_after_phase_three_has_read_its_table(const ZoneRun& run) {
  std::vector<Spawn> walls;
  std::copy_if(run.spawns.begin(), run.spawns.end(), std::back_inserter(walls),
               [](const Spawn& s) { return s.templ == "WallSand"; });
  ASSERT_EQ(walls.size(), 1u);
  EXPECT_NEAR(walls[0].time, 182 + 95, 1e-6);
  EXPECT_TRUE(near(walls[0].position, {30, 3, 0}));
  EXPECT_EQ(walls[0].tag, "Enemy");
  const std::vector<Spawn> third = waves_of(run, 3);
  EXPECT_LT(third.back().time, walls[0].time) << "all 25 entries were read before it";
  EXPECT_EQ(run.index_at_end[2], 26) << "it moved the index on past the end without reading";
}

void ground_tiles_come_at_their_clock_values_and_places(const ZoneRun& run) {
  struct Tile {
    double at;
    const char* templ;
    vec3 position;
    bool upside_down;
  };
  // Clock value minus the phase's clock start, plus the phase's start in game time.
  const Tile want[] = {
      {32 + 2, "Tile_Desert1", {40, -8, 0}, false},     {32 + 4, "Tile_Desert3", {97, -8, 0}, false},
      {32 + 8, "Tile_Desert2", {70, 10.5f, 0}, true},   {32 + 10, "Tile_Desert4", {130, 10.5f, 0}, true},
      {32 + 96, "Tile_Desert5", {40, 1, 0}, false},     {182 + 2, "Tile_Desert1", {40, -8, 0}, false},
      {182 + 3, "Tile_Desert1", {97, -8, 0}, false},    {182 + 4, "Tile_Desert2", {68, 10.5f, 0}, true},
      {182 + 5, "Tile_Desert2", {128, 10.5f, 0}, true},
  };
  std::vector<Spawn> tiles;
  std::copy_if(run.spawns.begin(), run.spawns.end(), std::back_inserter(tiles),
               [](const Spawn& s) { return s.templ.rfind("Tile_", 0) == 0; });
  ASSERT_EQ(tiles.size(), std::size(want));
  for (size_t i = 0; i < tiles.size(); ++i) {
    SCOPED_TRACE(want[i].templ);
    EXPECT_EQ(tiles[i].templ, want[i].templ);
    EXPECT_NEAR(tiles[i].time, want[i].at, 1e-6);
    EXPECT_TRUE(near(tiles[i].position, want[i].position));
    EXPECT_EQ(tiles[i].tag, "Scene");
    const engine::quat turn = want[i].upside_down ? engine::euler(0, 0, 180) : engine::quat(1, 0, 0, 0);
    EXPECT_TRUE(testing_support::same_rotation(tiles[i].rotation, turn));
  }
}

void the_removal_zones_take_tiles_as_they_leave_and_every_wave_is_gone_by_the_boss(const ZoneRun& run) {
  // A tile scrolls off to the left and goes once its far end has left the zone at x -34: phase 2's
  // long pieces and the rock during phase 3, and phase 3's not before the boss, whose fight they
  // frame. How far each reaches to the right of where it is laid, in the world:
  const auto reach = [](const std::string& templ) {
    if (templ == "Tile_Desert5") return 6.5f;
    return templ == "Tile_Desert2" || templ == "Tile_Desert4" ? 945.0f : 960.0f;
  };
  int tiles = 0;
  for (const ZoneRun::Gone& g : run.removed) {
    if (g.templ.rfind("Tile_", 0) != 0) continue;
    SCOPED_TRACE(g.templ);
    EXPECT_NEAR(g.last_x + reach(g.templ), -34.0f, 0.25f);
    ++tiles;
  }
  EXPECT_EQ(tiles, 5);
  // The waves fly off, time out or end themselves: none is left hanging about for the boss fight
  // (an invincible ship that shot nothing down).
  EXPECT_EQ(run.enemies_left, 0);
}

void the_boss_comes_two_seconds_into_phase_four_and_the_ground_stops_then(const ZoneRun& run) {
  std::optional<Spawn> boss, backdrop;
  for (const Spawn& s : run.spawns) {
    if (s.templ == "L1_Boss") boss = s;
    if (s.templ == "L1_Bgb") backdrop = s;
  }
  ASSERT_TRUE(boss && backdrop);
  EXPECT_NEAR(boss->time, 322, 1e-6);
  EXPECT_TRUE(near(boss->position, {25, 0, 0}));
  EXPECT_EQ(boss->tag, "Enemy");
  EXPECT_NEAR(backdrop->time, 320, 1e-6) << "placed as phase 4 begins";
  EXPECT_TRUE(near(backdrop->position, {0, -3.3f, 300}));
  EXPECT_NEAR(run.ground_stopped_at, 322, 1e-6) << "the ground scrolls through phases 1 to 3";
}

TEST(Zone1Timeline, FromItsStartToItsBoss) {
  const ZoneRun run = run_zone1(322.5, 1);
  ASSERT_TRUE(run.booted);
  TIMELINE_CHECK(phases_check_points_and_music_at_their_game_times, run);
  TIMELINE_CHECK(each_phase_takes_every_entry_of_its_table_in_firing_order, run);
  TIMELINE_CHECK(the_sand_wall_skips_an_entry_after_phase_three_has_read_its_table, run);
  TIMELINE_CHECK(ground_tiles_come_at_their_clock_values_and_places, run);
  TIMELINE_CHECK(the_removal_zones_take_tiles_as_they_leave_and_every_wave_is_gone_by_the_boss, run);
  TIMELINE_CHECK(the_boss_comes_two_seconds_into_phase_four_and_the_ground_stops_then, run);
}

TEST(Zone1TimelineMusicOff, LogsBothMusicsStopped) {
  const ZoneRun silent = run_zone1(320.5, 0);
  ASSERT_TRUE(silent.booted);
  EXPECT_NEAR(logged_at(silent, "Backgroud Music Stop"), 0, 1e-6);
  EXPECT_NEAR(logged_at(silent, "Boss Music Stop"), 320, 1e-6);
  EXPECT_EQ(logged_at(silent, "Backgroud Music Start"), -1);
  EXPECT_EQ(logged_at(silent, "Boss Music Start"), -1);
}

TEST(Zone1TimelineShortcut, PhaseFourStartsAtOnceWithItsClockAndCheckPoint) {
  const ZoneRun run = run_zone1(2.5, 1, 4);
  ASSERT_TRUE(run.booted);
  EXPECT_EQ(run.warnings, 0);
  EXPECT_EQ(logged_at(run, "Level1_1 Started"), -1);
  EXPECT_NEAR(logged_at(run, "Level1_4 Started"), 0, 1e-6);
  EXPECT_NEAR(logged_at(run, "Check Point 3"), 0, 1e-6);
  EXPECT_LT(line_index(run, "Backgroud Music Start"), line_index(run, "Boss Music Start"));
  EXPECT_NEAR(run.ground_stopped_at, 2, 1e-6);
  EXPECT_TRUE(std::any_of(run.spawns.begin(), run.spawns.end(), [](const Spawn& s) { return s.templ == "L1_Boss"; }));
  // Phase 3's ground is where it would have scrolled to, under and over the boss fight; phase 2's
  // and the rock had already gone.
  struct Tile {
    const char* templ;
    float x;
  };
  const Tile want[] = {{"Tile_Desert1", 40 - 136 * 6.5f},
                       {"Tile_Desert1", 97 - 135 * 6.5f},
                       {"Tile_Desert2", 68 - 134 * 6.5f},
                       {"Tile_Desert2", 128 - 133 * 6.5f}};
  std::vector<Spawn> kept;
  for (const Spawn& s : run.spawns)
    if (s.templ.rfind("Tile_", 0) == 0 && s.time == 0 && s.position.x > -900) kept.push_back(s);
  ASSERT_EQ(kept.size(), std::size(want));
  for (size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(kept[i].templ, want[i].templ);
    EXPECT_NEAR(kept[i].position.x, want[i].x, 1e-2f);
  }
  EXPECT_EQ(std::count_if(run.removed.begin(), run.removed.end(),
                          [](const ZoneRun::Gone& g) { return g.templ.rfind("Tile_", 0) == 0; }),
            5)
      << "the pieces that had left the view are not kept";
}

// Draws zone 1 at game time `at`, as the shipped binary does with no display.
engine::Picture zone1_at(double at) {
  testing_support::TempDir dir;
  const std::string png = dir.path() + "/desert.png";
  const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + std::string(ZONEFALL_BINARY) +
                          " --headless --zone 1 --invincible --screenshot " + png + " --at " + std::to_string(at) +
                          " --data-dir " + dir.path() + " --config-dir " + dir.path() + " --log /dev/null";
  engine::Picture picture;
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::string why;
  EXPECT_TRUE(engine::load_picture(png, picture, why)) << why;
  return picture;
}

// Sand is warm and bright; the sky is dark blue.
double sandy_share(const engine::Picture& picture, int x0, int y0, int x1, int y1) {
  int sand = 0, all = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const uint32_t p = picture.at(x, y);
      const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
      sand += r > 100 && r > b + 40 && g > b ? 1 : 0;
      ++all;
    }
  }
  return static_cast<double>(sand) / all;
}

TEST(Zone1Screenshot, DesertFloorAndCeilingShowEarlyInPhaseTwo) {
  // At 45 s the floor pieces laid at 34 and 36 s run across the bottom of the view and the first
  // ceiling piece, laid upside down at 40 s, hangs over the right half of the top.
  const engine::Picture picture = zone1_at(45);
  ASSERT_EQ(picture.width, 1280);
  EXPECT_GT(sandy_share(picture, 20, 660, 220, 715), 0.9) << "floor, bottom left, clear of the power-up bar";
  EXPECT_GT(sandy_share(picture, 1100, 690, 1270, 715), 0.9) << "floor, bottom right";
  EXPECT_GT(sandy_share(picture, 800, 2, 1100, 30), 0.9) << "ceiling, top right";
  EXPECT_LT(sandy_share(picture, 20, 2, 560, 30), 0.05) << "no ceiling yet at the top left";
  EXPECT_LT(sandy_share(picture, 300, 200, 900, 500), 0.05) << "open sky in the middle";
}

TEST(Zone1Screenshot, TheDesertLastsThroughPhasesTwoAndThreeAndTheBossFight) {
  // Mid phase 2, just before and after phase 3 takes over the ground, late in phase 3, as the boss
  // comes and while it fights over the halted ground.
  for (const double at : {100.0, 181.0, 186.0, 250.0, 319.0, 330.0}) {
    SCOPED_TRACE("at " + std::to_string(at));
    const engine::Picture picture = zone1_at(at);
    ASSERT_EQ(picture.width, 1280);
    EXPECT_GT(sandy_share(picture, 20, 660, 220, 715), 0.9) << "floor, bottom left";
    EXPECT_GT(sandy_share(picture, 1100, 690, 1270, 715), 0.9) << "floor, bottom right";
    EXPECT_GT(sandy_share(picture, 220, 2, 560, 30), 0.9) << "ceiling, top left";
    EXPECT_GT(sandy_share(picture, 800, 2, 1100, 30), 0.9) << "ceiling, top right";
  }
}

}  // namespace
