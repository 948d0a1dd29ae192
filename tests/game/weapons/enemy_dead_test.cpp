// Enemy death: score by the killer's tag, the capsule for single kills and for a formation's last
// member, follow-ups, the second object removed with the enemy, and the order of it all.

#include "game/weapons/enemy_dead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/play/game_manager.h"
#include "weapon_scene.h"

namespace game {
namespace {

using engine::vec3;

// Kills enemies through their hit points and checks what their death handler does to the score and
// which templates get spawned. A kill runs from ApplyDamage to the handler, which looks at the
// killer and at its own flags, and then to the explosion. The dead object leaves the scene in the
// following frame, so tests step once before counting. Grunt covers single kills with follow-ups;
// Member covers formations, where the capsule waits for the last one.
constexpr const char* kEnemies = R"(
[Capsule]
[SubA]
[SubB]
[SubC]
[Boom]

[Grunt]
tag = "Enemy"
[Grunt.parts.base]
[Grunt.DamageManager]
HP = 10
Effect = "Boom"
[Grunt.EnemyDead]
ScoreAdd = 300
has_kill1bouns = true
Bouns_Obj = "Capsule"
has_sub_e_1 = true
has_sub_e_3 = true
SubE1_Obj = "SubA"
SubE2_Obj = "SubB"
SubE3_Obj = "SubC"

[Member]
tag = "Enemy11"
[Member.DamageManager]
HP = 10
[Member.EnemyDead]
has_kill5bouns = true
has_kill1bouns = true
Bouns_Obj = "Capsule"
)";

// Keeps the names of spawned templates in order, which a count per template could not show. The
// score lies in the global run state and outlives the scene, so it is zeroed before and after each
// test.
class EnemyDeadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.load(kEnemies);
    scene.e.create_object("score").add_component<GameManager>();
    game::run_state.score.Score = 0;
    scene.e.on_spawn = [this](const engine::GameObject&, const engine::Template& t) { spawned.push_back(t.name); };
    scene.frame();
  }
  void TearDown() override { game::run_state.score.Score = 0; }
  // 1000 is far above the 10 hit points of either template, so a single call always kills.
  void kill(engine::GameObject& enemy, const engine::GameObject* killer) {
    enemy.get_component<DamageManager>()->ApplyDamage(1000, killer);
  }

  testing_support::WeaponScene scene;
  std::vector<std::string> spawned;
};

// SubB is named in the template, but has_sub_e_2 is not set, so it is skipped. Boom comes last
// because the handler runs before the explosion is made. The list is cleared before the kill so
// that the Grunt's own spawn is not in it.
TEST_F(EnemyDeadTest, KillByTheShipScoresDropsAndSpawnsFollowUpsBeforeTheExplosion) {
  engine::GameObject& grunt = scene.spawn("Grunt", vec3(4, 2, 0));
  engine::GameObject& ship = scene.tagged("Player");
  scene.frame();
  spawned.clear();
  kill(grunt, &ship);
  scene.frame();
  EXPECT_EQ(game::run_state.score.Score, 300);
  EXPECT_EQ(spawned, (std::vector<std::string>{"Capsule", "SubA", "SubC", "Boom"}));
  EXPECT_EQ(scene.made_from("Capsule")[0]->position(), vec3(4, 2, 0));
  EXPECT_EQ(scene.count("Grunt"), 0);
}

struct KillerCase {
  const char* name;
  const char* tag;
  int score;
};
// GoogleTest shows a case by its name, as the test is named, not as raw bytes.
void PrintTo(const KillerCase& c, std::ostream* os) { *os << c.name; }

class Killers : public EnemyDeadTest, public ::testing::WithParamInterface<KillerCase> {};

// The killer's tag decides only about the 300 points. The capsule and SubA come even from an
// untagged killer, as long as that killer exists.
TEST_P(Killers, OnlyTheShipAndItsOptionsScoreButAnyKillDrops) {
  engine::GameObject& grunt = scene.spawn("Grunt");
  engine::GameObject& killer = scene.tagged(GetParam().tag);
  scene.frame();
  kill(grunt, &killer);
  scene.frame();
  EXPECT_EQ(game::run_state.score.Score, GetParam().score);
  EXPECT_EQ(scene.count("Capsule"), 1);
  EXPECT_EQ(scene.count("SubA"), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, Killers,
                         ::testing::Values(KillerCase{"Player", "Player", 300}, KillerCase{"MagicBall", "MagicBall", 300},
                                           KillerCase{"Enemy", "Enemy", 0}, KillerCase{"Untagged", "", 0}),
                         [](const ::testing::TestParamInfo<KillerCase>& p) { return std::string(p.param.name); });

// The ship is destroyed first and only its handle is passed on. The handler finds no object behind
// it and gives no points, capsule or follow-ups, while the enemy still dies and explodes.
TEST_F(EnemyDeadTest, AKillerThatNoLongerExistsChangesNothing) {
  engine::GameObject& grunt = scene.spawn("Grunt");
  engine::GameObject& ship = scene.tagged("Player");
  const engine::ObjectHandle gone = ship.handle();
  scene.e.destroy(ship);
  scene.frame();
  grunt.get_component<DamageManager>()->ApplyDamage(1000, gone);
  scene.frame();
  EXPECT_EQ(game::run_state.score.Score, 0);
  EXPECT_EQ(scene.count("Capsule"), 0);
  EXPECT_EQ(scene.count("SubA"), 0);
  EXPECT_EQ(scene.count("Boom"), 1);  // the explosion is the hit-point holder's, not the handler's
}

// The hit points go 10, 0, -10: the second hit lands at exactly 0 and is accepted, so the handler
// runs twice. That gives 2 × 300 = 600 points and two SubA, but the capsule is given once per
// enemy.
TEST_F(EnemyDeadTest, SecondDeathInTheSameFrameScoresAgainButDropsNoSecondCapsule) {
  engine::GameObject& grunt = scene.spawn("Grunt");
  engine::GameObject& ship = scene.tagged("Player");
  grunt.get_component<DamageManager>()->HP = 10;
  scene.frame();
  auto& hp = *grunt.get_component<DamageManager>();
  hp.ApplyDamage(10, &ship);
  hp.ApplyDamage(10, &ship);
  scene.frame();
  EXPECT_EQ(game::run_state.score.Score, 600);
  EXPECT_EQ(scene.count("Capsule"), 1);
  EXPECT_EQ(scene.count("SubA"), 2);
}

// The hull has no parent link to the grunt, so only main_obj can take it along. It doubles as the
// killer, which must exist for the handler to do its work.
TEST_F(EnemyDeadTest, DestroysItsMainObjectWithIt) {
  engine::GameObject& grunt = scene.spawn("Grunt");
  engine::GameObject& hull = scene.e.create_object("hull");
  const engine::ObjectHandle hull_handle = hull.handle();
  auto& dead = *grunt.get_component<EnemyDead>();
  dead.destroy_main = true;
  dead.main_obj = hull_handle;
  scene.frame();
  kill(grunt, &hull);
  scene.frame();
  EXPECT_EQ(scene.e.get(hull_handle), nullptr);
}

// Spawns members in a row and keeps raw pointers to them, so a pointer must not be used again once
// its member has died and a frame has passed. The ship is made on first use and then shared, so
// one killer serves all the kills in a test.
class FormationTest : public EnemyDeadTest {
 protected:
  std::vector<engine::GameObject*> formation(int n) {
    std::vector<engine::GameObject*> out;
    for (int i = 0; i < n; ++i) out.push_back(&scene.spawn("Member", vec3(static_cast<float>(i), 0, 0)));
    scene.frame();
    return out;
  }
  engine::GameObject& ship() { return ship_ ? *ship_ : *(ship_ = &scene.tagged("Player")); }
  engine::GameObject* ship_ = nullptr;
};

// What counts is that no other member is left, not how many were shot: three are killed, one is
// removed without dying, and the fifth still drops the capsule.
TEST_F(FormationTest, OnlyTheLastMemberDropsEvenWhenOthersLeftAlive) {
  std::vector<engine::GameObject*> m = formation(5);
  for (int i = 0; i < 3; ++i) {
    kill(*m[static_cast<size_t>(i)], &ship());
    scene.frame();
  }
  EXPECT_EQ(scene.count("Capsule"), 0);
  scene.e.destroy(*m[3]);  // flew off the screen
  scene.frame();
  kill(*m[4], &ship());
  scene.frame();
  EXPECT_EQ(scene.count("Capsule"), 1);  // also set for single kills, yet only the last one drops
}

// Both are still in the scene while the two deaths run, so each sees the other and neither is the
// last. The pair leaves no capsule at all.
TEST_F(FormationTest, TwoLastMembersDyingInOneFrameCountEachOther) {
  std::vector<engine::GameObject*> m = formation(2);
  kill(*m[0], &ship());
  kill(*m[1], &ship());
  scene.frame();
  EXPECT_EQ(scene.count("Capsule"), 0);
}

}  // namespace
}  // namespace game
