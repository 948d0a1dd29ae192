// Zone 1's enemies as shipped, in the game scene with all the game's content: every enemy and tile
// builds and runs without a warning, each falls to the number of bare-gun shots its template was
// tuned for and pays its score.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "app/session.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "game/menu/menu_start.h"
#include "game/play/game_manager.h"
#include "game/play/game_ui.h"
#include "game/weapons/damage_base.h"
#include "game/weapons/damage_manager.h"
#include "helpers/files.h"
#include "helpers/game_frame.h"
#include "helpers/temp_dir.h"

namespace {

using engine::vec3;

constexpr double kStep = 1.0 / 60.0;

// The game scene of zone 1 with an invincible ship, booted and one frame in.
class Zone1Content : public ::testing::Test {
 protected:
  void SetUp() override { boot(1); }
  void boot(int phase) {
    session.reset();
    session = testing_support::boot_invincible_zone(data.path(), 1, phase);
    ASSERT_TRUE(session);
  }
  void TearDown() override { game::run_state.ui.scense_stop = false; }
  engine::Engine& e() { return session->engine(); }
  void run_for(double seconds) {
    const double end = e().time().time() + seconds;
    while (e().time().time() + 1e-6 < end) e().frame(kStep);
  }

  testing_support::TempDir data;
  std::unique_ptr<app::Session> session;
};

// The templates zone 1's script and tiles spawn, and the embers its burners breed.
const char* const kEnemies[] = {"Enemy1",      "Enemy15",    "Enemy16",     "Enemy21",      "Enemy22",
                                "Enemy23",     "Enemy24",    "Enemy3",      "Enemy41",      "Enemy42",
                                "Dragon1",     "Dragon2",    "Dragon3",     "Dragon4",      "WallSand",
                                "EnemyGun11",  "EnemyGun12", "EnemyGun21",  "EnemyGun22",   "EnemyCatcus1",
                                "EnemyCatcus1B", "EnemyCatcus2"};

TEST_F(Zone1Content, EveryEnemyAndTileBuildsAndRunsQuietly) {
  engine::LogCapture log(e().log());
  float x = -14.0f;
  for (const char* name : kEnemies) {
    SCOPED_TRACE(name);
    e().instantiate(name, vec3(x, 2, 0));
    x += 1.3f;
  }
  const std::pair<const char*, vec3> tiles[] = {{"Tile_Desert1", {40, -8, 0}},
                                                {"Tile_Desert2", {70, 10.5f, 0}},
                                                {"Tile_Desert3", {97, -8, 0}},
                                                {"Tile_Desert4", {130, 10.5f, 0}},
                                                {"Tile_Desert5", {40, 1, 0}}};
  for (const auto& [name, at] : tiles) {
    const bool ceiling = at.y > 10;
    e().instantiate(name, at, ceiling ? engine::euler(0, 0, 180) : engine::quat(1, 0, 0, 0));
  }
  run_for(3.0);
  EXPECT_EQ(log.count_at_least(engine::LogLevel::warning), 0) << testing_support::all_lines(log);
}

TEST_F(Zone1Content, EachEnemyFallsToTheShotsItWasTunedForAndScores) {
  // Shots of the bare gun (10 each) to bring it down. The serpent's segments and the wall's
  // blocks are separate targets: the serpent dies by its head, the wall a block at a time.
  struct Case {
    const char* templ;
    const char* part;  // the object that takes the hits: "" for the enemy itself
    int shots;
    int score;
  };
  const Case cases[] = {
      {"Enemy1", "", 1, 100},         {"Enemy15", "", 3, 300},       {"Enemy16", "", 2, 200},
      {"Enemy21", "", 3, 300},        {"Enemy22", "", 4, 400},       {"Enemy23", "", 1, 200},
      {"Enemy24", "", 1, 200},        {"Enemy3", "", 6, 500},        {"Enemy41", "", 1, 100},
      {"Enemy42", "", 1, 100},        {"Dragon1", "", 8, 800},       {"Dragon3", "", 8, 800},
      {"WallSand", "block3", 4, 150}, {"EnemyGun11", "", 4, 300},    {"EnemyGun12", "", 6, 500},
      {"EnemyGun21", "", 6, 500},     {"EnemyGun22", "", 6, 500},    {"EnemyCatcus1", "", 3, 200},
      {"EnemyCatcus1B", "", 3, 250},  {"EnemyCatcus2", "", 3, 200},
  };
  engine::GameObject* ship = e().find_with_tag(engine::Tag::of("Player"));
  ASSERT_NE(ship, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templ);
    engine::GameObject& made = e().instantiate(c.templ, vec3(6, 30, 0));
    made.set_tag("Enemy");
    const engine::ObjectHandle enemy = made.handle();
    e().frame(kStep);
    engine::GameObject* target = *c.part ? made.find_child(c.part) : &made;
    ASSERT_NE(target, nullptr);
    const engine::ObjectHandle handle = target->handle();
    const int before = game::run_state.score.Score;
    int shots = 0;
    while (e().get(handle) && shots < 100) {
      e().get(handle)->get_component<game::DamageManager>()->ApplyDamage(10, ship->handle());
      ++shots;
      e().frame(kStep);
    }
    EXPECT_EQ(shots, c.shots);
    EXPECT_EQ(game::run_state.score.Score - before, c.score);
    if (engine::GameObject* left = e().get(enemy)) e().destroy(*left);
  }
}

TEST_F(Zone1Content, EmplacementsStandOnTheFloorOrHangFromTheCeiling) {
  // Each tile where the zone clock lays it, floor pieces upright and ceiling pieces upside down. The
  // floor's surface is at y -7 and the ceiling's at 9.5; the rock's anchor is squeezed so that its
  // cacti reach both. Floor pieces stand 0 to 1 over the floor, hanging ones 0.5 to 2 under the
  // ceiling, none squashed by the anchor.
  struct Case {
    const char* tile;
    vec3 at;
    size_t placed;
  };
  const Case cases[] = {{"Tile_Desert1", {40, -8, 0}, 3},
                        {"Tile_Desert2", {70, 10.5f, 0}, 3},
                        {"Tile_Desert3", {97, -8, 0}, 4},
                        {"Tile_Desert4", {130, 10.5f, 0}, 4},
                        {"Tile_Desert5", {40, 1, 0}, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tile);
    const bool ceiling = c.at.y > 10;
    engine::GameObject& tile =
        e().instantiate(c.tile, c.at, ceiling ? engine::euler(0, 0, 180) : engine::quat(1, 0, 0, 0));
    e().frame(kStep);
    const std::vector<game::DamageManager*> placed = tile.get_components_in_children<game::DamageManager>();
    ASSERT_EQ(placed.size(), c.placed);
    for (const game::DamageManager* hp : placed) {
      const engine::GameObject& o = hp->game_object();
      SCOPED_TRACE(o.source_template()->name);
      const float y = o.position().y;
      if (y < 1) {
        EXPECT_TRUE(y >= -7.01f && y <= -5.99f) << y;
      } else {
        EXPECT_TRUE(y >= 7.49f && y <= 9.01f) << y;
      }
      const vec3 scale = o.lossy_scale();
      EXPECT_NEAR(scale.x, 1.0f, 1e-4f);
      EXPECT_NEAR(scale.y, 1.0f, 1e-4f);
    }
    e().destroy(tile);
    e().frame(kStep);
  }
}

TEST_F(Zone1Content, GroundGunsFireAlongTheirBarrelsAndCrownsIntoTheOpen) {
  // A floor and a ceiling over x -2; each gun in turn stands there, the ship waits at (-9, 1).
  // Every shot must clear the ground it was fired from (none bursts within 0.4 s), fly at the
  // launcher's speed and leave the way its barrel or crown points. Directions are degrees from +x,
  // counter-clockwise.
  e().instantiate("Tile_Desert1", vec3(-30, -8, 0));
  e().instantiate("Tile_Desert2", vec3(-20, 10.5f, 0), engine::euler(0, 0, 180));
  struct Case {
    const char* templ;
    vec3 at;
    const char* shot;
    float speed;
    std::vector<std::pair<float, float>> ways;  // the ranges the shots' directions fall in, each hit
  };
  const Case cases[] = {
      // The turret turns from straight up toward the ship (131 degrees from it).
      {"EnemyGun11", {-2, -7, -0.1f}, "Z1_Shell", 6.5f, {{95, 140}}},
      // The battery fans down-left, down and down-right.
      {"EnemyGun12", {-2, 7.5f, -0.1f}, "Z1_Shell", 6.0f, {{237, 243}, {267, 273}, {297, 303}}},
      // Swaying crowns: up (or, hanging, down) give or take the sway and the spread.
      {"EnemyCatcus1", {-2, -6, 0.1f}, "Z1_Spine", 6.5f, {{50, 130}}},
      {"EnemyCatcus2", {-2, 9, 0.1f}, "Z1_Spine", 6.5f, {{230, 310}}},
      // The aiming cactus turns its crown slowly from upright toward the ship (about 147 degrees).
      {"EnemyCatcus1B", {-2, -6, 0.1f}, "Z1_Spine", 7.0f, {{88, 150}}},
  };
  struct Shot {
    engine::ObjectHandle handle;
    double at;
  };
  std::vector<Shot> shots;
  // The tiles' own emplacements fire too: only the shots of the gun under test count.
  engine::ObjectHandle gun_handle;
  e().on_spawn = [&](const engine::GameObject& o, const engine::Template&) {
    const auto* damage = o.get_component<game::DamageBase>();
    if (damage && damage->Owner == gun_handle) shots.push_back({o.handle(), e().time().time()});
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templ);
    shots.clear();
    engine::GameObject& gun = e().instantiate(c.templ, c.at);
    gun.set_tag("Enemy");
    gun_handle = gun.handle();
    std::vector<int> hits(c.ways.size(), 0);
    for (int frame = 0; frame < 300; ++frame) {
      e().frame(kStep);
      for (const Shot& s : shots) {
        const engine::GameObject* o = e().get(s.handle);
        const double age = e().time().time() - s.at;
        if (age < 0.4) {
          ASSERT_TRUE(o && !o->destroy_pending()) << "a shot burst " << age << " s after it left";
        }
        if (!o || age < 0.1 || age > 0.12) continue;
        EXPECT_EQ(o->source_template()->name, c.shot);
        const vec3 v = o->rigid_body()->velocity;
        EXPECT_NEAR(std::hypot(v.x, v.y), c.speed, 0.1f);
        EXPECT_NEAR(v.z, 0.0f, 0.01f);
        float way = std::atan2(v.y, v.x) * 57.29578f;
        if (way < 0) way += 360;
        bool matched = false;
        for (size_t i = 0; i < c.ways.size(); ++i) {
          if (way >= c.ways[i].first && way <= c.ways[i].second) {
            ++hits[i];
            matched = true;
          }
        }
        EXPECT_TRUE(matched) << "a shot left at " << way << " degrees";
      }
    }
    for (size_t i = 0; i < hits.size(); ++i) EXPECT_GT(hits[i], 0) << "no shot went " << c.ways[i].first << ".." << c.ways[i].second;
    if (engine::GameObject* left = e().get(gun_handle)) e().destroy(*left);
  }
  e().on_spawn = nullptr;
}

// Where an object shows in the view, in pixels from the bottom-left; off the picture when it is
// outside it.
bool in_view(const engine::Engine& e, const engine::GameObject& o, float margin) {
  const engine::Camera* camera = engine::Camera::current(e);
  const vec3 p = camera->world_to_screen(o.position());
  return p.x > margin && p.x < 1280 - margin && p.y > margin && p.y < 720 - margin;
}

// Which of `templates` have one or more enemies in the view, in the order asked.
std::vector<std::string> shown(const engine::Engine& e, const std::vector<std::string>& templates) {
  std::vector<std::string> out;
  for (const std::string& name : templates) {
    for (const engine::GameObject* o : e.find_all_with_tag(engine::Tag::of("Enemy"))) {
      if (o->source_template() && o->source_template()->name == name && in_view(e, *o, 40)) {
        out.push_back(name);
        break;
      }
    }
  }
  return out;
}

TEST_F(Zone1Content, PhaseTwoShowsGroundEmplacementsAndAWave) {
  // Fifteen seconds into phase 2: the first floor and ceiling tiles have brought a turret, a cactus
  // and the ceiling battery into the view, the mine hovers at x 7 and the first stalker has come in.
  boot(2);
  run_for(15.5);
  const std::vector<std::string> emplacements =
      shown(e(), {"EnemyGun11", "EnemyGun12", "EnemyCatcus1"});
  EXPECT_EQ(emplacements, (std::vector<std::string>{"EnemyGun11", "EnemyGun12", "EnemyCatcus1"}));
  const std::vector<std::string> wave = shown(e(), {"Enemy22", "Enemy15"});
  EXPECT_EQ(wave, (std::vector<std::string>{"Enemy22", "Enemy15"}));
  // Every emplacement in the view stands on its ground: its tile is the one under (or over) it.
  for (const engine::GameObject* o : e().find_all_with_tag(engine::Tag::of("Enemy"))) {
    if (!o->parent() || !in_view(e(), *o, 0)) continue;
    SCOPED_TRACE(o->source_template()->name);
    // Floor pieces stand 0 to 1 above the floor's surface (y -7), hanging ones 0.5 to 2 under the
    // ceiling's (y 9.5).
    const float y = o->position().y;
    if (y < 1) {
      EXPECT_NEAR(y, -6.5f, 0.55f);
    } else {
      EXPECT_NEAR(y, 8.25f, 0.8f);
    }
  }
  const std::vector<uint32_t> px = testing_support::draw_frame(*session, "zone1_phase2.png");
  ASSERT_EQ(px.size(), 1280u * 720u);
}

}  // namespace
