// Zone 6's own enemies as shipped, in its game scene: each flashes all over when hit; the shared
// enemies fly in the zone's colours; the lancer climbs from its launch line, levels off in the
// ship's lanes and fires its two bolts; and the Warden crosses, hunts the ship, rolls onto its
// back and flies its triangle, beating its wings only until it has rolled and firing all three of
// its guns from then on, never before.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "app/session.h"
#include "engine/core/log.h"
#include "engine/render/model.h"
#include "game/bosses/boss6_move.h"
#include "game/menu/menu_start.h"
#include "game/play/game_ui.h"
#include "game/weapons/damage_manager.h"
#include "helpers/game_frame.h"
#include "helpers/temp_dir.h"

namespace {

constexpr double kStep = 1.0 / 60.0;

class Zone6BossTest : public ::testing::Test {
 protected:
  // Must come first in each test, since e() dereferences the session made here. The spawn hook is
  // set only once the session is up, so spawned holds what appears from then on, each under its
  // template's name with its game time.
  void boot(int phase) {
    session = testing_support::boot_invincible_zone(data.path(), 6, phase);
    ASSERT_TRUE(session);
    capture = std::make_unique<engine::LogCapture>(e().log());
    e().on_spawn = [&](const engine::GameObject&, const engine::Template& t) {
      spawned[t.name].push_back(e().time().time());
    };
  }
  // run_state is global and outlives the session, so what a run leaves in it would carry over into
  // the next test.
  void TearDown() override {
    game::run_state.ui.scense_stop = false;
    game::run_state.menu.which_zone = 1;
  }
  engine::Engine& e() { return session->engine(); }
  // Considers root objects only, so a child built from the same template is passed over; nullptr
  // when there is none.
  engine::GameObject* first_of(const std::string& templ) {
    for (engine::GameObject* o : e().objects())
      if (o->source_template() && o->source_template()->name == templ && !o->parent()) return o;
    return nullptr;
  }
  // The window is half open: a spawn exactly at to is left out, while 1e-9 of slack keeps one at
  // from in despite rounding. A template that never spawned counts 0.
  size_t count(const std::string& templ, double from, double to) {
    const auto& times = spawned[templ];
    return static_cast<size_t>(
        std::count_if(times.begin(), times.end(), [&](double t) { return t >= from - 1e-9 && t < to; }));
  }
  // Gathers the objects with a model under o, o included. A child with its own DamageManager is
  // skipped with everything below it, as it takes its hits separately; root exempts the starting
  // object, which has one too.
  void drawn_parts(engine::GameObject& o, std::vector<engine::GameObject*>& out, bool root = true) {
    if (!root && o.get_component<game::DamageManager>()) return;
    if (!o.model.empty()) out.push_back(&o);
    for (engine::GameObject* c : o.children()) drawn_parts(*c, out, false);
  }

  // Members are destroyed in reverse order, so the capture goes before the session whose log it
  // was built on, and the session before its directory.
  testing_support::TempDir data;
  std::unique_ptr<app::Session> session;
  std::unique_ptr<engine::LogCapture> capture;
  std::map<std::string, std::vector<double>> spawned;
};

TEST_F(Zone6BossTest, ItsEnemiesFlashAllOverWhenHitAndTheSharedOnesWearItsColours) {
  boot(1);
  for (const char* name : {"EnemyW1", "L6_Boss"}) {
    SCOPED_TRACE(name);
    engine::GameObject& enemy = e().instantiate(name, engine::vec3(0, 1, 0));
    e().frame(kStep);
    auto* hp = enemy.get_component<game::DamageManager>();
    ASSERT_NE(hp, nullptr);
    std::vector<engine::GameObject*> parts;
    drawn_parts(enemy, parts);
    EXPECT_GE(parts.size(), 2u);
    // Enough health that the hit of 1 below cannot kill the enemy, which has to survive to show
    // its flash.
    hp->HP = 1000000;
    hp->ApplyDamage(1, nullptr);
    for (const engine::GameObject* p : parts) EXPECT_EQ(p->material, 1) << p->name() << " shows no flash";
    e().destroy(enemy);
    e().frame(kStep);
  }
  auto* models = e().service<engine::ModelLibrary>();
  ASSERT_NE(models, nullptr);
  EXPECT_EQ(models->colours_in_use(), "6-orbit");
  EXPECT_EQ(capture->count_at_least(engine::LogLevel::warning), 0);
}

TEST_F(Zone6BossTest, TheLancerClimbsFromItsLaunchLineLevelsOffAndFiresTwice) {
  boot(1);
  engine::GameObject& lancer = e().instantiate("EnemyW1", engine::vec3(10, -8, 0));
  lancer.set_tag(engine::Tag::of("Enemy"));
  const double from = e().time().time();
  float highest = -100;
  // From y -8, 2 s at 4 units a second brings it to about y 0, clear of the -1 bound.
  e().run_seconds(2.0, kStep);
  EXPECT_GT(lancer.position().y, -1.0f) << "climbing at 4 units a second";
  EXPECT_LT(lancer.position().x, 10.0f) << "and drifting left";
  // At most 300 frames, 5 s of game time, so a lancer that never goes away cannot hang the test.
  for (int i = 0; i < 300 && e().get(lancer.handle()); ++i) {
    e().frame(kStep);
    if (e().get(lancer.handle())) highest = std::max(highest, lancer.position().y);
  }
  EXPECT_NEAR(highest, 2.0f, 0.1f) << "it runs on along its levelling line";
  EXPECT_EQ(count("Z6_Bolt", from, 1e9), 2u) << "two bolts, then it is spent";
}

TEST_F(Zone6BossTest, TheWardenHuntsRollsAndFliesItsTriangleFiringOnlyOnceItHasRolled) {
  boot(4);
  e().run_seconds(1.1, kStep);
  engine::GameObject* boss = first_of("L6_Boss");
  ASSERT_NE(boss, nullptr);
  auto* move = boss->get_component<game::Boss6Move>();
  ASSERT_NE(move, nullptr);
  engine::GameObject* wing = boss->find_child("Wing1");
  ASSERT_NE(wing, nullptr);

  // The crossing, wings beating.
  const engine::quat wing_at_start = wing->rotation();
  // -1 means not seen yet; the loop stores the first frame's time at which each step shows.
  double reached_left = -1, rolled = -1;
  float widest_beat = 0;  // degrees the wing turned from where it started, before the roll
  while (e().time().time() < 120) {
    e().frame(kStep);
    // The inverse of the starting rotation times the present one is the turn between them, and
    // glm::angle gives its size in radians.
    if (move->move_step <= 3)
      widest_beat = std::max(widest_beat, glm::degrees(glm::angle(glm::inverse(wing_at_start) * wing->rotation())));
    if (reached_left < 0 && move->move_step == 2) reached_left = e().time().time();
    if (rolled < 0 && move->move_step >= 4) rolled = e().time().time();
    if (rolled > 0 && e().time().time() > rolled + 40) break;
  }
  ASSERT_GT(reached_left, 0);
  // 34.5 units at 3 a second take 11.5 s, and the boss enters at 1 s, so this falls at about 12.5
  // s.
  EXPECT_NEAR(reached_left, 1 + (22.5 + 12) / 3.0, 0.2) << "across to x -12 at 3 units a second";
  ASSERT_GT(rolled, reached_left + 16) << "it hunts for 16 s before it rolls";
  // 180 and -180 degrees are the same attitude, so the sign is dropped.
  EXPECT_NEAR(std::abs(boss->euler_angles().z), 180.0f, 0.5f) << "on its back";
  EXPECT_GT(widest_beat, 60.0f) << "the wings beat before the roll";
  const engine::quat wing_folded = wing->rotation();
  e().run_seconds(2.0, kStep);
  // A quaternion and its negative are the same rotation, hence the abs; 0.99999 allows about half
  // a degree of turn between the two moments.
  EXPECT_GT(std::abs(glm::dot(wing_folded, wing->rotation())), 0.99999f) << "and hold still after it";

  // Its guns: none before the roll, all three in the 40 s after it.
  const double turn_began = reached_left + 16;
  // The quiet window closes when the hunt's 16 s are up, at about 28.5 s, so a shot fired during
  // the roll itself counts as after.
  for (const char* shot : {"Z6_BossBolt", "Z6_Spark", "Z6_Shell"}) {
    SCOPED_TRACE(shot);
    EXPECT_EQ(count(shot, 0, turn_began), 0u);
    EXPECT_GT(count(shot, turn_began, 1e9), 0u);
  }
  for (const char* line : {"steps=4", "steps=5", "steps=6"}) {
    EXPECT_TRUE(std::any_of(capture->entries().begin(), capture->entries().end(),
                            [&](const engine::LogEntry& l) { return l.message == line; }))
        << line;
  }
  EXPECT_EQ(capture->count_at_least(engine::LogLevel::warning), 0);
}

}  // namespace
