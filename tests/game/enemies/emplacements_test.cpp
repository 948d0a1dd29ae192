// The ground emplacement generators: every layout of every generator (what each places, where on
// its carrier, turned with the tile or upright, with which tag), tile numbers that pick nothing, an
// emplacement the tile left unset, and emplacements riding, halting and going with a scrolling tile.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "enemy_scene.h"
#include "engine/core/log.h"
#include "game/enemies/bg_enemy_gl.h"
#include "game/levels/back_g_move.h"
#include "game/play/game_ui.h"
#include "helpers/math_asserts.h"

namespace {

using engine::vec3;
using testing_support::EnemyScene;
using testing_support::near;
using testing_support::same_rotation;

// The layouts as the level designers tabled them: layout, template, local x y z, rotation, tag.
constexpr const char* kGL1 = R"(
1 EnemyGun11 -9 1 -0.1 none Enemy
1 EnemyGun11 33 1 -0.1 none Enemy
1 EnemyGun21 10 1 -0.1 none Enemy
2 EnemyGun12 35 3 -0.1 none Enemy
2 EnemyGun12 -10 3 -0.1 none Enemy
2 EnemyGun22 2 1.5 -0.1 none Enemy
3 EnemyCatcus1 -12 2 0.1 none Enemy
3 EnemyGun21 19 1 -0.1 none Enemy
3 EnemyCatcus1B 2 2 0.1 none Enemy
3 EnemyCatcus1 37 2 0.1 none Enemy
4 EnemyCatcus2 41 1.5 0.1 none Enemy
4 EnemyCatcus2 24 1.5 0.1 none Enemy
4 EnemyCatcus2 2 1.5 -0.1 none Enemy
4 EnemyGun22 -8 1.5 -0.1 none Enemy
5 EnemyCatcus2 3 12 0.1 none Enemy
5 EnemyCatcus1 -4 -10 0.1 none Enemy
5 EnemyCatcus1B 16 -10 0.1 none Enemy
)";

// Row order within a layout matters, because the test pairs the i-th row of a layout with the
// carrier's i-th child.
constexpr const char* kGL2 = R"(
1 EnemyMoai11 -9 2 -0.1 none Enemy
1 EnemyMoai12B 7 3 -0.1 own Enemy
1 EnemyMoai11 20 2 -0.1 none Enemy
2 EnemyMoai11 -5 2 -0.1 none Enemy
2 EnemyMoai12 9 3 -0.1 own Enemy
2 EnemyMoai13 -7 -1 -0.1 own Enemy
3 EnemyMoai14 0 -1 -0.1 none Enemy
3 EnemyMoai13 11 -1 -0.1 none Enemy
4 EnemyMoai11 -14 2 -0.1 none Enemy
4 EnemyMoai12 0 3 -0.1 own Enemy
4 EnemyMoai11 20 2 -0.1 none Enemy
4 EnemyMoai12B 10 3 -0.1 own Enemy
4 EnemyMoai14 -8 -1 -0.1 none Enemy
4 EnemyMoai13 3 -1 -0.1 none Enemy
4 EnemyMoai13 16 -1 -0.1 none Enemy
5 EnemyMoai11 -9 2 -0.1 none Enemy
5 EnemyMoai12 7 3 -0.1 own Enemy
5 EnemyMoai11 14 2 -0.1 none Enemy
5 EnemyGun21 21 1 -0.1 none Enemy
6 EnemyMoai14 0 -1 -0.1 none Enemy
6 EnemyGun22 11 -1 -0.1 none Enemy
6 EnemyMoai13 20 -1 -0.1 none Enemy
7 EnemyMoai11 -5 2 -0.1 none Enemy
7 EnemyMoai12B 9 3 -0.1 own Enemy
7 EnemyMoai13 -7 -1 -0.1 own Enemy
7 EnemyMoai13 10 -1 -0.1 own Enemy
8 EnemyMoai11 -2.5 2 -0.1 none Enemy
8 EnemyMoai11 2.5 2 -0.1 own Enemy
9 EnemyMoai13 2.5 -1 -0.1 own Enemy
9 EnemyMoai14 -2.5 -1 -0.1 own Enemy
)";

// Layouts start at 2 here, so number 1 is expected to have no operation and to place nothing.
constexpr const char* kGL3 = R"(
2 EnemyGun11 -3 0.6 -0.1 none Enemy
2 EnemyGun11 3 0.6 -0.1 own Enemy
3 EnemyGun21 0 0.6 -0.1 none Enemy
)";

constexpr const char* kGL4 = R"(
1 EnemyGun13 -5 2 0 none Enemy
1 EnemyGun13B 6 2 0 own Enemy
1 EnemyGun21 0 2 0 own Enemy
2 EnemyGun14 -4 -3.5 0 none Enemy
2 EnemyGun22 4 -2 0 own Enemy
3 EnemyGun14 -3 -3.5 0 none Enemy
3 EnemyGun14 3 -3.5 0 own Enemy
3 EnemyGun13B 7 2 0 none Enemy
3 EnemyGun13 -6 2 0 none Enemy
4 EnemyGun14 -3 -4.5 0 none Enemy
4 EnemyGun14 3 -4.8 0 own Enemy
4 EnemyGun13B -4 2.8 0 none Enemy
4 EnemyGun21 0 2.5 0 none Enemy
5 EnemyGun22 3 -3.5 0 none Enemy
5 EnemyGun21 0 3.5 0 none Enemy
)";

// The layouts jump from 6 to 10, so 7, 8 and 9 must place nothing, and 10 exercises a two-digit
// operation name, Generate_L5BG10. The eggs are the rows tagged "Scene".
constexpr const char* kGL5 = R"(
1 EnemyCgunS -13 2 -1 none Enemy
1 EnemyEgg11 14 2 0 none Scene
1 EnemyCgun11 30 2 -1 own Enemy
1 EnemyCgun11 42 2 -1 own Enemy
1 EnemyCgun11 7 2 -1 none Enemy
2 EnemyEgg12 -9 0.5 -1 none Scene
2 EnemyEgg12 14 0.5 0 none Scene
2 EnemyCgun12 30 0.5 -1 own Enemy
2 EnemyCgun12 42 0.5 -1 own Enemy
2 EnemyCgun12 7 0.5 -1 none Enemy
3 EnemyEgg11 -8 2 0 none Scene
3 EnemyCgun11 5 2 -1 own Enemy
3 EnemyCgun11 14 2 -1 own Enemy
4 EnemyEgg11 -6 2 0 none Scene
4 EnemyCgun11 -13 2 -1 own Enemy
4 EnemyCgun11 3 2 -1 own Enemy
5 EnemyGun3 -12 1 -1 none Enemy
5 EnemyFlower11 -5 2.5 0 own Enemy
5 EnemyFlower11 -2 2.5 0 own Enemy
5 EnemyFlower11 27 2.5 0 own Enemy
5 EnemyFlower11 29 2.5 0 own Enemy
5 EnemyFlower11 31 2.5 0 own Enemy
6 EnemyEgg12 15 0.5 0 none Scene
6 EnemyGun33 43 1 0 own Enemy
10 EnemyFlower11 -2 2.5 0 own Enemy
10 EnemyFlower11 1.5 2.5 0 own Enemy
10 EnemyFlower11 5 2.5 0 own Enemy
)";

// Zone 5's first six, with a plain cell gun opening layout 1, the flowers of 5 and the egg and
// burner of 6 one unit back.
constexpr const char* kGL6 = R"(
1 EnemyCgun11 -13 2 -1 none Enemy
1 EnemyEgg11 14 2 0 none Scene
1 EnemyCgun11 30 2 -1 own Enemy
1 EnemyCgun11 42 2 -1 own Enemy
1 EnemyCgun11 7 2 -1 none Enemy
2 EnemyEgg12 -9 0.5 -1 none Scene
2 EnemyEgg12 14 0.5 0 none Scene
2 EnemyCgun12 30 0.5 -1 own Enemy
2 EnemyCgun12 42 0.5 -1 own Enemy
2 EnemyCgun12 7 0.5 -1 none Enemy
3 EnemyEgg11 -8 2 0 none Scene
3 EnemyCgun11 5 2 -1 own Enemy
3 EnemyCgun11 14 2 -1 own Enemy
4 EnemyEgg11 -6 2 0 none Scene
4 EnemyCgun11 -13 2 -1 own Enemy
4 EnemyCgun11 3 2 -1 own Enemy
5 EnemyGun3 -12 1 -1 none Enemy
5 EnemyFlower11 -5 2.5 -1 own Enemy
5 EnemyFlower11 -2 2.5 -1 own Enemy
5 EnemyFlower11 27 2.5 -1 own Enemy
5 EnemyFlower11 29 2.5 -1 own Enemy
5 EnemyFlower11 31 2.5 -1 own Enemy
6 EnemyEgg12 15 0.5 -1 none Scene
6 EnemyGun33 43 1 -1 own Enemy
)";

// One table row. The position is local to the carrier, not to the world.
struct Expected {
  int layout;
  std::string templ;
  vec3 at;
  // True when the emplacement must share the tile's world rotation, false when its world rotation
  // must be the identity.
  bool own;
  std::string tag;
};

// Extraction skips whitespace, so the line breaks in a table carry no meaning and each row is
// simply seven tokens. The loop ends at the first token that does not fit, which means a malformed
// row silently drops itself and the rows after it.
std::vector<Expected> parse(const char* table) {
  std::vector<Expected> out;
  std::istringstream in(table);
  Expected x;
  std::string turn;
  while (in >> x.layout >> x.templ >> x.at.x >> x.at.y >> x.at.z >> turn >> x.tag) {
    // Any word other than "own" reads as upright, a misspelling included.
    x.own = turn == "own";
    out.push_back(x);
  }
  return out;
}

// Gives each generator type a setter with the same signature, so the table below can hold plain
// function pointers. The component is not checked for null: the tile must carry a G.
template <class G>
void set_number(engine::GameObject& tile, int n) {
  tile.get_component<G>()->L1bg_number = n;
}

struct Generator {
  const char* name;
  const char* table;
  // The layout number is appended to this to form the method name, as in "Generate_L1BG" + "3".
  // BG_EnemyGL2 shares its prefix with BG_EnemyGL1.
  const char* operation_prefix;
  void (*number)(engine::GameObject&, int);
};

const Generator kGenerators[] = {
    {"BG_EnemyGL1", kGL1, "Generate_L1BG", set_number<game::BG_EnemyGL1>},
    {"BG_EnemyGL2", kGL2, "Generate_L1BG", set_number<game::BG_EnemyGL2>},
    {"BG_EnemyGL3", kGL3, "Generate_L3BG", set_number<game::BG_EnemyGL3>},
    {"BG_EnemyGL4", kGL4, "Generate_L4BG", set_number<game::BG_EnemyGL4>},
    {"BG_EnemyGL5", kGL5, "Generate_L5BG", set_number<game::BG_EnemyGL5>},
    {"BG_EnemyGL6", kGL6, "Generate_L6BG", set_number<game::BG_EnemyGL6>},
};

// The stop flag is global and outlives a test. Clearing it on both sides keeps a test that ends
// early while tiles are halted from freezing the next one.
struct EmplacementsTest : ::testing::Test {
  EmplacementsTest() { game::run_state.ui.scense_stop = false; }
  ~EmplacementsTest() override { game::run_state.ui.scense_stop = false; }
  EnemyScene s;
};

// Each generator on a tile laid upside down (as a ceiling tile is), carrying its emplacements on a
// part off the tile's origin; every emplacement template comes tagged "Particle", so a tag that is
// not set shows.
TEST_F(EmplacementsTest, EveryLayoutPlacesItsTableOnTheCarrierTurnedOwnOrUpright) {
  // Generators share templates, so the names are gathered in a set and each template section is
  // written once, however many tiles refer to it.
  std::set<std::string> kinds;
  std::ostringstream text;
  for (const Generator& g : kGenerators) {
    std::set<std::string> fields;
    for (const Expected& x : parse(g.table)) fields.insert(x.templ);
    text << "[Tile_" << g.name << "]\n[Tile_" << g.name << ".parts.ground]\nposition = [5, -1, 0]\n";
    text << "[Tile_" << g.name << "." << g.name << "]\nbg = \"ground\"\n";
    // Each field is set to a template of its own name, so the source template of a placed object
    // tells which field the generator used.
    for (const std::string& f : fields) text << f << " = \"" << f << "\"\n";
    kinds.insert(fields.begin(), fields.end());
  }
  for (const std::string& k : kinds) text << "[" << k << "]\ntag = \"Particle\"\n";
  s.load(text.str());

  const engine::quat half_turn = engine::euler(0, 0, 180);
  for (const Generator& g : kGenerators) {
    const std::vector<Expected> rows = parse(g.table);
    // The range runs from one below the lowest layout in the tables to one above the highest, 10,
    // so numbers that pick nothing are covered at both ends.
    for (int number = 0; number <= 11; ++number) {
      SCOPED_TRACE(std::string(g.name) + " number " + std::to_string(number));
      std::vector<Expected> want;
      for (const Expected& x : rows)
        if (x.layout == number) want.push_back(x);
      engine::GameObject& tile = s.e.instantiate(std::string("Tile_") + g.name, vec3(100, 3, 0), half_turn);
      // The number must be set before the first frame, since the placements are checked right
      // after it.
      g.number(tile, number);
      const engine::Behaviour& gen = *tile.behaviours().front();
      // An operation must exist exactly when the table has rows for the number. This catches a
      // layout missing from the tables as well as one missing from the generator.
      EXPECT_EQ(gen.type().method_index(g.operation_prefix + std::to_string(number)) >= 0, !want.empty());
      s.frame();
      engine::GameObject& ground = *tile.find_child("ground");
      // The counts must match before the loop, which indexes the children by row.
      ASSERT_EQ(ground.children().size(), want.size());
      EXPECT_EQ(tile.children().size(), 1u);  // only the carrier part itself
      for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("placement " + std::to_string(i + 1));
        const engine::GameObject& o = *ground.children()[i];
        ASSERT_NE(o.source_template(), nullptr);
        EXPECT_EQ(o.source_template()->name, want[i].templ);
        EXPECT_EQ(o.parent(), &ground);
        // The local position is unaffected by the tile's half turn. The carrier stands at world
        // (95, 4, 0), so a row at (-9, 1, -0.1) keeps those local values while its world position
        // is (104, 3, -0.1).
        EXPECT_TRUE(near(o.local_position(), want[i].at));
        EXPECT_EQ(o.tag(), engine::Tag::of(want[i].tag));
        // Upside down with the tile, or upright in the world whatever the tile's turn.
        EXPECT_TRUE(same_rotation(o.rotation(), want[i].own ? half_turn : engine::quat(1, 0, 0, 0)));
        EXPECT_NEAR(o.up().y, want[i].own ? -1.0f : 1.0f, 1e-5f);
      }
      // The frame after the destroy lets the removal run before the next tile is laid at the same
      // place.
      s.e.destroy(tile);
      s.frame();
    }
  }
}

// Layout 1 needs EnemyGun11 twice and EnemyGun21 once. With only the first one set, both its guns
// must still appear, and the missing one must cost a single error.
TEST_F(EmplacementsTest, AnUnsetEmplacementIsATemplateErrorAndItsPlacesStayEmpty) {
  s.load(R"(
[Tile_Half]
[Tile_Half.BG_EnemyGL1]
EnemyGun11 = "Gun"
L1bg_number = 1
[Gun]
)");
  engine::LogCapture log(s.e.log());
  engine::GameObject& tile = s.spawn("Tile_Half", {4, 0, 0});
  s.frame();
  // Without a carrier part the guns hang on the tile itself.
  ASSERT_EQ(tile.children().size(), 2u);
  // The tile is at x = 4, so the rows at -9 and 33 land at -5 and 37.
  EXPECT_TRUE(near(tile.children()[0]->position(), vec3(-5, 1, -0.1f)));
  EXPECT_TRUE(near(tile.children()[1]->position(), vec3(37, 1, -0.1f)));
  ASSERT_EQ(log.count_at_least(engine::LogLevel::error), 1);
  const std::string& line = log.entries().back().message;
  // The message has to lead to the mistake, so it must name the tile, the component and the unset
  // field.
  for (const char* name : {"Tile_Half", "BG_EnemyGL1", "EnemyGun21"})
    EXPECT_NE(line.find(name), std::string::npos) << line;
}

TEST_F(EmplacementsTest, EmplacementsRideHaltAndGoWithTheirScrollingTile) {
  s.load(R"(
[Tile_Scroll]
tag = "Scene"
colliders = [{ box = [4, 2] }]
[Tile_Scroll.BackGMove]
[Tile_Scroll.BG_EnemyGL3]
EnemyGun11 = "Gun"
EnemyGun21 = "Gun"
L1bg_number = 2
[Gun]
)");
  s.zone("DeadZone", {-12, 0, 0}, {1, 40});
  engine::GameObject& tile = s.spawn("Tile_Scroll", {0, 0, 0});
  // Handles are kept because the tile and guns are destroyed before the last checks, when a
  // reference would dangle.
  const auto tile_handle = tile.handle();
  s.frame();
  ASSERT_EQ(s.count("Gun"), 2);
  std::vector<engine::ObjectHandle> guns;
  for (engine::GameObject* g : s.made_from("Gun")) guns.push_back(g->handle());
  // This dereferences the lookup unchecked, so it may be called only while the guns are alive.
  const auto gun_x = [&](size_t i) { return s.get(guns[i])->position().x; };
  const float start[] = {gun_x(0), gun_x(1)};
  EXPECT_NEAR(start[0], -3.0f, 1e-4f);
  EXPECT_NEAR(start[1], 3.0f, 1e-4f);

  s.run_until(1.0);
  const float moved = s.get(tile_handle)->position().x;
  EXPECT_NEAR(moved, -6.5f, 0.15f);
  // The tile started at x = 0, so its position is also the distance travelled, and each gun must
  // have shifted by the same amount.
  for (size_t i = 0; i < 2; ++i) EXPECT_NEAR(gun_x(i) - start[i], moved, 1e-4f);

  game::run_state.ui.scense_stop = true;
  // A further second passes with the flag up, and the guns must still show the shift measured at
  // 1.0 s.
  s.run_until(2.0);
  for (size_t i = 0; i < 2; ++i) EXPECT_NEAR(gun_x(i) - start[i], moved, 1e-4f);

  // Out through the far side of the removal zone, and the guns go with the tile.
  game::run_state.ui.scense_stop = false;
  // The zone spans x from -12.5 to -11.5 and the tile is 4 wide, so it is clear of the far side at
  // -14.5. From about -6.5 at 6.5 units per second that takes some 1.25 s, well inside the 2.5 s
  // allowed.
  s.run_until(4.5);
  EXPECT_FALSE(s.alive(tile_handle));
  for (engine::ObjectHandle g : guns) EXPECT_EQ(s.get(g), nullptr);
}

}  // namespace
