// The content check of a zone: what its timeline calls and reads, followed as the script runs it,
// and what it lacks: a spawner whose template field is empty, a position table shorter than the
// calls that read it, a phase that never hands over, a boss never called or never set.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/engine_behaviours.h"
#include "game/levels/content_check.h"
#include "game/register.h"

namespace {

// Assembles a small zone as text, lets check_zone follow its timeline, and compares the returned
// ZoneReport with what that text must yield. The text is put together from kPieces, kHead and
// kPhases, so a test brings in a fault by changing one exact piece of a complete zone. Templates
// must be loaded and resolved before the check, and the tests that place the controller in a scene
// load that scene first too. Problem messages are matched word for word, so rewording one breaks
// these tests as surely as changing the rule behind it.
constexpr const char* kPieces = R"(
[Foe]
[Heavy]
[Boss]
[Tile]
)";

// A whole small zone 1: every phase hands over, every table as long as its calls need.
constexpr const char* kHead = R"(
[GameUI.Level1]
enabled = false
SpaceDust = "Dust"
sound_bg = "bg"
sound_boss = "boss"
Enemy1 = "Foe"
L1_Boss = "Boss"
clock_start = [0, 10, 30, 50]
tiles = [{ clock = 12, template = "Tile", position = [40, -8, 0] }]
)";
// Each table is exactly used up: three Enemy11B calls read yposion, two Enemy12B calls y2posion
// and the one Enemy13B call y3posion. Hand-overs and the boss call read no entry, so taking out a
// single number leaves a table short.
constexpr const char* kPhases = R"(
phase1 = [
  { at = 1, call = "Enemy11B", count = 3, every = 0.5 },
  { at = 10, call = "Level1_2" },
]
yposion = [1, 2, 3]
phase2 = [
  { at = 2, call = "Enemy12B", count = 2 },
  { at = 20, call = "Level1_3" },
]
y2posion = [4, 5]
phase3 = [
  { at = 1, call = "Enemy13B" },
  { at = 20, call = "Level1_4" },
]
y3posion = [6]
phase4 = [{ at = 2, call = "L1BossB" }]
)";

class ContentCheck : public ::testing::Test {
 protected:
  // Registration has to precede loading, because the loader resolves script names such as Level1
  // through the registry it is handed.
  void SetUp() override {
    engine::register_engine_behaviours(e.registry());
    game::register_behaviours(e.registry());
  }
  // Loads into the fixture's one engine, so each test calls it once. The zone number picks the
  // script that is read: 1 for Level1, 2 for Level2.
  game::ZoneReport check(const std::string& level1, int zone = 1) {
    e.templates().load_templates_text(std::string(kPieces) + level1, "zone_test.toml", e.registry());
    e.templates().resolve();
    return game::check_zone(e, zone);
  }
  // Ends each problem with a newline, so an empty string means no problems and a test can compare
  // the whole list in one go.
  static std::string problems(const game::ZoneReport& r) {
    std::string out;
    for (const std::string& p : r.problems) out += p + "\n";
    return out;
  }

  engine::Engine e;
};

TEST_F(ContentCheck, AWholeZoneIsCompleteAndListsWhatItsTimelineUses) {
  // Dragon1 is set, but no call of the timeline makes one: worth a note, not a fault.
  const game::ZoneReport r = check(std::string(kHead) + "Dragon1 = \"Heavy\"\n" + kPhases);
  EXPECT_TRUE(r.found);
  EXPECT_TRUE(r.has_waves);
  // The Dragon1 line belongs to Level1's table because kHead ends inside that table and kPhases
  // continues it.
  EXPECT_EQ(r.unused, std::vector<std::string>{"Dragon1"});
  EXPECT_TRUE(r.complete()) << problems(r);
  ASSERT_EQ(r.phases.size(), 4u);
  // The hand-overs add up to these starts: 10 s, then 10 + 20 = 30, then 30 + 20 = 50, which are
  // also the values in clock_start.
  EXPECT_DOUBLE_EQ(r.phases[1].begins_at, 10);
  EXPECT_DOUBLE_EQ(r.phases[2].begins_at, 30);
  EXPECT_DOUBLE_EQ(r.phases[3].begins_at, 50);
  // Repeats count one by one: three Enemy11B calls and the hand-over make 4.
  EXPECT_EQ(r.phases[0].calls, 4u);
  // Hand-overs are not spawners, so the entries are the three wave calls in phase order and the
  // boss call at index 3.
  ASSERT_EQ(r.spawners.size(), 4u);
  EXPECT_EQ(r.spawners[0].spawner, "Enemy11B");
  EXPECT_EQ(r.spawners[0].field, "Enemy1");
  EXPECT_EQ(r.spawners[0].templ, "Foe");
  EXPECT_EQ(r.spawners[0].calls, 3);
  EXPECT_EQ(r.spawners[3].spawner, "L1BossB");
  EXPECT_EQ(r.spawners[3].field, "L1_Boss");
  EXPECT_EQ(r.boss, "Boss");
  ASSERT_EQ(r.tiles.size(), 1u);
  EXPECT_EQ(r.tiles[0].templ, "Tile");
  // The controller's object was only built to be read: nothing of it starts or stays.
  e.frame(1.0 / 60.0);
  EXPECT_EQ(e.object_count(), 0u);

  std::ostringstream out;
  game::print_zone(out, r);
  // Searching for fragments leaves the rest of the printed layout free to change.
  EXPECT_NE(out.str().find("zone 1 (Level1): complete"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("Enemy11B x3 (phase 1): Enemy1 = \"Foe\""), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("yposion 3 of 3 read"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("set but not called for: Dragon1\n"), std::string::npos) << out.str();
}

// Every case alters one piece of the complete zone and looks for one message among those reported.
// Further problems caused by the same change are allowed: without Level1_3, phase 2 never hands
// over and phase 3 never begins, and each message has its own case.
TEST_F(ContentCheck, SaysWhatAZoneLacks) {
  // Changes the first match. A piece that is not found fails the test instead of quietly checking
  // an unaltered zone, and the early return keeps npos away from text.replace, which would throw.
  const auto replace = [](std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  };
  const std::string whole = std::string(kHead) + kPhases;
  // Enemy21B is a call zone 1 knows, so its case loads without error and the empty Enemy21 field
  // is left for the check to report.
  const struct {
    const char* what;
    std::string content;
    const char* says;
  } cases[] = {
      {"a table one short", replace(whole, "yposion = [1, 2, 3]", "yposion = [1, 2]"),
       "yposion has 2 entries but the timeline reads 3 entries: the last call makes nothing"},
      {"a spawner whose template field is empty", replace(whole, "{ at = 1, call = \"Enemy13B\" },", "{ at = 1, call = \"Enemy21B\" },"),
       "Enemy21B is called once but Enemy21 names no template"},
      {"a hand-over missing", replace(whole, "{ at = 20, call = \"Level1_3\" },", ""),
       "phase 2 never hands over: its schedule has no Level1_3"},
      {"the phase after it", replace(whole, "{ at = 20, call = \"Level1_3\" },", ""), "phase 3 never begins"},
      {"a hand-over to the wrong phase", replace(whole, "{ at = 10, call = \"Level1_2\" },", "{ at = 10, call = \"Level1_3\" },"),
       "phase 1 hands over to Level1_3 at 10 s; the next phase is Level1_2"},
      {"no boss call", replace(whole, "phase4 = [{ at = 2, call = \"L1BossB\" }]", ""),
       "no phase calls L1BossB: the zone never ends"},
      {"a boss called with no boss template", replace(whole, "L1_Boss = \"Boss\"", ""),
       "L1BossB is called once but L1_Boss names no template"},
      {"no music", replace(whole, "sound_bg = \"bg\"", ""), "sound_bg names no music"},
      {"no ground", replace(whole, "tiles = [{ clock = 12, template = \"Tile\", position = [40, -8, 0] }]", ""),
       "tiles: the zone clock lays no ground"},
  };
  for (const auto& c : cases) {
    // All cases define the same template names, so each gets its own engine and sees none of the
    // previous case's content.
    engine::Engine fresh;
    engine::register_engine_behaviours(fresh.registry());
    game::register_behaviours(fresh.registry());
    fresh.templates().load_templates_text(std::string(kPieces) + c.content, "zone_test.toml", fresh.registry());
    fresh.templates().resolve();
    const game::ZoneReport r = game::check_zone(fresh, 1);
    EXPECT_TRUE(r.has_waves) << c.what;
    EXPECT_NE(std::find(r.problems.begin(), r.problems.end(), c.says), r.problems.end())
        << c.what << ": expected \"" << c.says << "\" among\n" << problems(r);
  }
}

TEST_F(ContentCheck, ALateCallOfAPhaseReadsTheTableOfThePhaseItFallsIn) {
  // The third Enemy11B is due 0.5 s after phase 2 has begun: it takes y2posion's first entry, and
  // phase 2's own calls the entries after it.
  std::string text = std::string(kHead) + kPhases;
  const std::string hand_over = "{ at = 10, call = \"Level1_2\" },";
  text.replace(text.find(hand_over), hand_over.size(), "{ at = 1.5, call = \"Level1_2\" },");
  game::ZoneReport r = check(text);
  // A table missing from the report gives a default TableUse rather than a dereference of end().
  const auto table = [&](const std::string& name) {
    const auto t = std::find_if(r.tables.begin(), r.tables.end(), [&](const game::TableUse& u) { return u.table == name; });
    return t == r.tables.end() ? game::TableUse{} : *t;
  };
  // Enemy11B is due at 1, 1.5 and 2 s. The one at 1.5 s coincides with the hand-over but was
  // scheduled before it, so it still reads yposion, making 2 reads. The one at 2 s joins
  // Enemy12B's two calls for 3 reads of y2posion.
  EXPECT_EQ(table("yposion").read, 2u);
  EXPECT_EQ(table("y2posion").read, 3u);
  EXPECT_NE(std::find(r.problems.begin(), r.problems.end(),
                      "y2posion has 2 entries but the timeline reads 3 entries: the last call makes nothing"),
            r.problems.end())
      << problems(r);
}

TEST_F(ContentCheck, AZoneWithNoWavesSaysSoFirstAndWhatElseItLacks) {
  // Level2 sits beside a complete Level1, so the problems found must come from zone 2's own script
  // and not from its neighbour.
  const game::ZoneReport r = check(std::string(kHead) + kPhases + "[GameUI.Level2]\nenabled = false\n", 2);
  EXPECT_FALSE(r.has_waves);
  ASSERT_FALSE(r.problems.empty());
  EXPECT_EQ(r.problems.front(), "no waves yet: phase1 to phase4 schedule nothing");
  EXPECT_NE(std::find(r.problems.begin(), r.problems.end(), "L2_Boss names no boss template"), r.problems.end());
  std::ostringstream out;
  game::print_zone(out, r);
  // rfind with position 0 can match only at the very start, so this requires the report to open
  // with that line.
  EXPECT_EQ(out.str().rfind("zone 2 (Level2): no waves yet\n", 0), 0u) << out.str();
}

TEST_F(ContentCheck, TheDustMustBeInTheSceneThatPlacesTheController) {
  const std::string zone = std::string(kHead) + kPhases;
  e.templates().load_scene_text("[[object]]\ntemplate = \"GameUI\"\n[[object]]\nname = \"Dust\"\n", "Play.toml",
                                e.registry());
  e.templates().load_scene_text("[[object]]\ntemplate = \"GameUI\"\n", "Bare.toml", e.registry());
  e.templates().load_scene_text("[[object]]\nname = \"Elsewhere\"\n", "Menu.toml", e.registry());
  const game::ZoneReport r = check(zone);
  // Play holds both the controller and the dust, and Menu has no controller, so neither is
  // reported. Comparing the whole text proves that Bare gives the single problem.
  EXPECT_EQ(problems(r), "SpaceDust names \"Dust\", which the scene \"Bare\" does not hold\n");
}

// Scenery the zone places itself when it starts need not stand in the scene.
TEST_F(ContentCheck, SceneryTheZonePlacesItselfNeedNotBeInTheScene) {
  // The Scenery line must come before the [Dust] header, since keys after a header belong to that
  // header's table.
  const std::string zone = std::string(kHead) + "Scenery = [\"Dust\"]\n" + kPhases + "\n[Dust]\n";
  e.templates().load_scene_text("[[object]]\ntemplate = \"GameUI\"\n", "Bare.toml", e.registry());
  EXPECT_EQ(problems(check(zone)), "");
}

TEST_F(ContentCheck, WithoutTheControllerTemplateTheCheckSaysSo) {
  const game::ZoneReport r = check("[Other]\n");
  // Without the controller there is no script to follow, so this one problem stands alone instead
  // of heading a list of missing fields.
  EXPECT_FALSE(r.found);
  EXPECT_EQ(problems(r), "no template \"GameUI\" holds the level scripts\n");
}

}  // namespace
