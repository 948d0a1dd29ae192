// The shared roster as shipped, in the game scene with all the game's content and the zone's own
// timeline stopped: the gunship, the shard and the bonus pod fly as their movers say, the gunship
// fires aimed pairs, each shows the hits it survives, falls to the shots it was tuned for and pays
// its score with its explosion, and the pod drops the full-power capsule.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/session.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "game/levels/level_script.h"
#include "game/play/game_manager.h"
#include "game/play/game_ui.h"
#include "game/play/zone_cards.h"
#include "game/weapons/damage_base.h"
#include "game/weapons/damage_manager.h"
#include "helpers/files.h"
#include "helpers/game_frame.h"
#include "helpers/temp_dir.h"

namespace {

using engine::vec3;

constexpr double kStep = 1.0 / 60.0;

// A game scene with an invincible ship and no waves of its own: the zone's script is stopped, so
// only what a test places flies.
class Roster : public ::testing::Test {
 protected:
  void SetUp() override {
    session = testing_support::boot_invincible_zone(data.path(), 1);
    ASSERT_TRUE(session);
    for (game::LevelScript* script : e().find_objects_of_type<game::LevelScript>()) script->cancel_all();
    ship = e().find_with_tag(engine::Tag::of("Player"));
    ASSERT_NE(ship, nullptr);
    e().on_spawn = [this](const engine::GameObject& o, const engine::Template& t) {
      spawned.push_back({t.name, o.handle(), e().time().time()});
    };
  }
  void TearDown() override {
    e().on_spawn = nullptr;
    game::GameUI::scense_stop = false;
  }
  engine::Engine& e() { return session->engine(); }
  void run_for(double seconds) {
    const double end = e().time().time() + seconds;
    while (e().time().time() + 1e-6 < end) frame();
  }
  // One frame, then who fired what has left in it: a shot may be gone (spent on the ship) by the
  // time a test looks.
  void frame() {
    e().frame(kStep);
    for (Spawn& s : spawned) {
      if (s.owner_read) continue;
      s.owner_read = true;
      const engine::GameObject* o = e().get(s.handle);
      if (const auto* damage = o ? o->get_component<game::DamageBase>() : nullptr) s.owner = damage->Owner;
    }
  }
  engine::GameObject& place(const char* templ, vec3 at) {
    engine::GameObject& o = e().instantiate(templ, at);
    o.set_tag("Enemy");  // as the spawners tag them
    return o;
  }
  bool alive(engine::ObjectHandle h) {
    const engine::GameObject* o = e().get(h);
    return o && !o->destroy_pending();
  }

  struct Spawn {
    std::string templ;
    engine::ObjectHandle handle;
    double at;
    engine::ObjectHandle owner{};
    bool owner_read = false;
  };
  // The enemy shots whose owner is `owner`, in the order they left.
  std::vector<Spawn> shots_of(engine::ObjectHandle owner) {
    std::vector<Spawn> out;
    for (const Spawn& s : spawned) {
      if (s.owner_read && s.owner == owner) out.push_back(s);
    }
    return out;
  }
  int count_spawned(const std::string& templ) {
    int n = 0;
    for (const Spawn& s : spawned) n += s.templ == templ ? 1 : 0;
    return n;
  }

  testing_support::TempDir data;
  std::unique_ptr<app::Session> session;
  engine::GameObject* ship = nullptr;
  std::vector<Spawn> spawned;
};

TEST_F(Roster, GunshipCruisesInTurnsToTheShipsHeightAndFiresAimedPairs) {
  auto* audio = e().service<engine::Audio>();
  ASSERT_NE(audio, nullptr);
  audio->record = true;
  const vec3 at_ship = ship->position();
  engine::GameObject& gunship = place("Enemy32", vec3(25, 7, 0));
  const engine::ObjectHandle h = gunship.handle();
  // Straight in at 6 units a second, level, until its stop line (x 12 to 17).
  run_for(1.0);
  EXPECT_NEAR(gunship.position().x, 19.0f, 0.15f);
  EXPECT_NEAR(gunship.position().y, 7.0f, 1e-3f);
  EXPECT_TRUE(shots_of(h).empty());
  run_for(2.5);
  ASSERT_TRUE(alive(h));
  EXPECT_LT(gunship.position().x, 17.0f);
  // Above the ship it turns its nose down toward the ship's height and drives on that way.
  const float y_turned = gunship.position().y;
  EXPECT_LT(y_turned, 7.0f);
  EXPECT_GT(std::abs(engine::euler_angles(gunship.rotation()).z), 10.0f);
  run_for(3.5);
  ASSERT_TRUE(alive(h));
  // Shots: the later zones' aimed bullet, in pairs a third of a second apart, pairs 2.4 s or more
  // apart, each flying at where the ship was.
  const std::vector<Spawn> shots = shots_of(h);
  ASSERT_GE(shots.size(), 4u);
  for (const Spawn& s : shots) EXPECT_EQ(s.templ, "W_EnemyBullet");
  int knocks = 0;
  for (const engine::SoundRef& sound : audio->played) knocks += sound.name() == "e_gunship_shot" ? 1 : 0;
  EXPECT_EQ(knocks, static_cast<int>(shots.size()));
  EXPECT_LT(shots[1].at - shots[0].at, 0.4);
  EXPECT_GT(shots[2].at - shots[1].at, 2.3);
  EXPECT_LT(shots[3].at - shots[2].at, 0.4);
  for (const Spawn& s : shots) {
    const engine::GameObject* o = e().get(s.handle);
    if (!o) continue;
    SCOPED_TRACE(s.at);
    const vec3 from_ship = o->position() - at_ship;
    // Still on its way: on the line from where it left toward the ship, well short of it.
    EXPECT_LT(std::abs(from_ship.z), 0.6f);
    EXPECT_GT(glm::length(vec3(from_ship.x, from_ship.y, 0)), 1.0f);
  }
  // It is gone 16 s after it came, silently.
  const int before = game::GameManager::Score;
  run_for(9.1);
  EXPECT_FALSE(alive(h));
  EXPECT_EQ(game::GameManager::Score, before);
}

TEST_F(Roster, GunshipShotsHeadForTheShip) {
  engine::GameObject& gunship = place("Enemy32", vec3(25, 2, 0));
  const engine::ObjectHandle h = gunship.handle();
  const vec3 target = ship->position();
  std::vector<Spawn> shots;
  while (shots.empty() && e().time().time() < 8.0) {
    frame();
    shots = shots_of(h);
  }
  ASSERT_FALSE(shots.empty());
  engine::GameObject* shot = e().get(shots[0].handle);
  ASSERT_NE(shot, nullptr);
  const vec3 from = shot->position();
  run_for(0.5);
  const vec3 moved = shot->position() - from;
  const vec3 wanted = target - from;
  const float cos_angle = glm::dot(glm::normalize(moved), glm::normalize(wanted));
  EXPECT_GT(cos_angle, 0.999f);
  EXPECT_NEAR(glm::length(moved), 3.5f, 0.2f);  // 7 units a second
}

TEST_F(Roster, FromTheTopOrBottomEdgeTheGunshipAndTheShardComeIn) {
  // Zone 6 places both along the top (y 12) and the bottom (y -12) of the view.
  struct Case {
    const char* templ;
    vec3 at;
  };
  const Case cases[] = {
      {"Enemy32", {6, -12, 0}}, {"Enemy32", {12, 12, 0}}, {"Enemy71", {4, -12, 0}}, {"Enemy71", {0, 12, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.templ) + " from y " + std::to_string(c.at.y));
    engine::GameObject& o = place(c.templ, c.at);
    const engine::ObjectHandle h = o.handle();
    run_for(2.0);
    ASSERT_TRUE(alive(h));
    const float y = o.position().y;
    EXPECT_TRUE(y > -9.0f && y < 11.0f) << "still outside the view at y " << y;
    EXPECT_LT(o.position().x, c.at.x);
    e().destroy(o);
    frame();
  }
}

TEST_F(Roster, ShardRicochetsBetweenTopAndBottomTurningAndNeverFires) {
  engine::GameObject& shard = place("Enemy71", vec3(22, 0, 0));
  const engine::ObjectHandle h = shard.handle();
  engine::GameObject* craft = shard.find_child("craft");
  ASSERT_NE(craft, nullptr);
  // Down and left at 45 degrees, 6.5 units a second each way.
  run_for(1.0);
  EXPECT_NEAR(shard.position().x, 15.5f, 0.15f);
  EXPECT_NEAR(shard.position().y, -6.5f, 0.15f);
  // Under y -9 it turns up.
  run_for(1.0);
  EXPECT_GT(shard.position().y, -9.5f);
  run_for(1.0);
  EXPECT_GT(shard.position().y, -6.0f);
  // The crystal turns about its upright axis; the body itself stays upright.
  EXPECT_NEAR(std::abs(engine::euler_angles(craft->local_rotation()).y), 60.0f, 2.0f);
  EXPECT_NEAR(engine::euler_angles(shard.rotation()).z, 0.0f, 1e-3f);
  // Scenery turns it back at once: a block of ground just above it sends it down again.
  const float y_before = shard.position().y;
  engine::GameObject& block = e().create_object("block");
  block.set_tag("Scene");
  block.set_position(shard.position() + vec3(-0.5f, 1.5f, 0));
  engine::ColliderDesc box;
  box.shape = engine::ShapeKind::box;
  box.size = engine::vec2(6.0f, 1.0f);
  box.trigger = true;
  block.add_collider(box);
  run_for(0.6);
  EXPECT_LT(shard.position().y, y_before);
  EXPECT_TRUE(shots_of(h).empty());
  // Gone 16 s after it came, silently.
  e().destroy(block);
  const int before = game::GameManager::Score;
  run_for(13.5);
  EXPECT_FALSE(alive(h));
  EXPECT_EQ(game::GameManager::Score, before);
  EXPECT_EQ(count_spawned("W_ExplosionSmall"), 0);
}

TEST_F(Roster, BonusPodDriftsAcrossTheMiddleWithItsCrownTurning) {
  // Where zones 5 and 6 place it, with the template's own tag.
  engine::GameObject& pod = e().instantiate("BounsAll", vec3(25, 0, 0));
  EXPECT_EQ(pod.tag(), engine::Tag::of("Enemy"));
  const engine::ObjectHandle h = pod.handle();
  engine::GameObject* crown = pod.find_child("crown");
  ASSERT_NE(crown, nullptr);
  run_for(1.5);
  EXPECT_NEAR(pod.position().x, 25.0f - 1.4f * 1.5f, 0.05f);
  EXPECT_NEAR(pod.position().y, 0.0f, 1e-4f);
  EXPECT_NEAR(engine::euler_angles(crown->local_rotation()).z, 90.0f, 2.0f);
  // It rides through the removal zones and takes its minute: at 31 s it has crossed the view.
  run_for(29.5);
  ASSERT_TRUE(alive(h));
  EXPECT_LT(pod.position().x, -18.0f);
  run_for(29.1);
  EXPECT_FALSE(alive(h));
  EXPECT_TRUE(shots_of(h).empty());
}

TEST_F(Roster, EachShowsItsHitsFallsToItsShotsAndPaysWithItsExplosionAndDrop) {
  // Shots of the bare gun (10 each) to bring it down.
  struct Case {
    const char* templ;
    int shots;
    int score;
    const char* explosion;
    const char* drop;  // "" for none
    const char* hit_sound;
  };
  const Case cases[] = {
      {"Enemy32", 5, 500, "W_ExplosionLarge", "", "e_hull_hit"},
      {"Enemy71", 3, 300, "W_ExplosionSmall", "", "e_shard_hit"},
      {"BounsAll", 10, 1000, "W_ExplosionLarge", "W_CapsuleFull", "e_pod_hit"},
  };
  auto* audio = e().service<engine::Audio>();
  ASSERT_NE(audio, nullptr);
  audio->record = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templ);
    spawned.clear();
    audio->played.clear();
    engine::GameObject& enemy = place(c.templ, vec3(6, 30, 0));
    const engine::ObjectHandle h = enemy.handle();
    frame();
    // Every part that draws a model flashes at a hit it survives, and stops after a moment.
    std::vector<engine::GameObject*> drawn;
    std::vector<engine::GameObject*> stack{&enemy};
    while (!stack.empty()) {
      engine::GameObject* o = stack.back();
      stack.pop_back();
      if (!o->model.empty()) drawn.push_back(o);
      for (engine::GameObject* child : o->children()) stack.push_back(child);
    }
    ASSERT_GE(drawn.size(), 1u);
    game::DamageManager* hp = enemy.get_component<game::DamageManager>();
    ASSERT_NE(hp, nullptr);
    const int before = game::GameManager::Score;
    hp->ApplyDamage(10, ship->handle());
    for (const engine::GameObject* p : drawn) EXPECT_GT(p->flash, 0.0f) << p->model << " shows no flash";
    run_for(0.2);
    for (const engine::GameObject* p : drawn) EXPECT_EQ(p->flash, 0.0f) << p->model << " stays lit";
    int shots = 1;
    while (alive(h) && shots < 100) {
      e().get(h)->get_component<game::DamageManager>()->ApplyDamage(10, ship->handle());
      ++shots;
      frame();
    }
    EXPECT_EQ(shots, c.shots);
    EXPECT_EQ(game::GameManager::Score - before, c.score);
    EXPECT_EQ(count_spawned(c.explosion), 1);
    int rang = 0;
    for (const engine::SoundRef& sound : audio->played) rang += sound.name() == c.hit_sound ? 1 : 0;
    EXPECT_EQ(rang, c.shots);
    for (const char* capsule : {"W_Capsule", "W_CapsuleFull"}) {
      EXPECT_EQ(count_spawned(capsule), std::string(capsule) == c.drop ? 1 : 0) << capsule;
    }
  }
}

// Where an object shows in the view, in pixels from the top-left of the picture.
engine::vec2 on_screen(const engine::Engine& e, const vec3& at) {
  const engine::Camera* camera = engine::Camera::current(e);
  const vec3 p = camera->world_to_screen(at);
  return {p.x, 720.0f - p.y};
}

TEST_F(Roster, AllThreeDrawInTheirOwnColoursWithoutAWarning) {
  // Kept with ZONEFALL_RENDER_PNG set, to be looked at: the three side by side in the open sky.
  engine::LogCapture log(e().log());
  ship->set_position(vec3(-14, -4, 0));
  struct Case {
    const char* templ;
    vec3 at;
  };
  const Case cases[] = {{"Enemy32", {-7, 4, 0}}, {"Enemy71", {1, 4, 0}}, {"BounsAll", {9, 4, 0}}};
  // The zone's title card would stand over them.
  if (auto* cards = e().find_object_of_type<game::ZoneCards>()) cards->set_enabled(false);
  const std::vector<uint32_t> empty = testing_support::draw_frame(*session, "roster_empty.png");
  std::vector<engine::GameObject*> shown;
  for (const Case& c : cases) shown.push_back(&place(c.templ, c.at));
  // Held where they stand for the picture while they turn a while: their movers would take them
  // off.
  for (int i = 0; i < 150; ++i) {
    frame();
    for (size_t k = 0; k < shown.size(); ++k) shown[k]->set_position(cases[k].at);
  }
  const std::vector<uint32_t> px = testing_support::draw_frame(*session, "roster.png");
  ASSERT_EQ(px.size(), 1280u * 720u);
  ASSERT_EQ(empty.size(), px.size());
  auto differs = [](uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift = 0; shift < 24; shift += 8)
      d += std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff));
    return d > 60;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templ);
    const engine::vec2 p = on_screen(e(), c.at);
    int lit = 0;
    for (int dy = -20; dy <= 20; dy += 4) {
      for (int dx = -20; dx <= 20; dx += 4) {
        const int x = static_cast<int>(p.x) + dx;
        const int y = static_cast<int>(p.y) + dy;
        if (x < 0 || x >= 1280 || y < 0 || y >= 720) continue;
        const size_t i = static_cast<size_t>(y) * 1280 + static_cast<size_t>(x);
        lit += differs(px[i], empty[i]) ? 1 : 0;
      }
    }
    EXPECT_GT(lit, 60) << "hardly anything drawn where it stands";
  }
  EXPECT_EQ(log.count_at_least(engine::LogLevel::warning), 0) << testing_support::all_lines(log);
}

}  // namespace
