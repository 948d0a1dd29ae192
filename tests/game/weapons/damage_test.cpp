// Damage parts by the other side's tag, explosive area damage, hit points and the death of what
// holds them.

#include "game/weapons/damage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/model.h"
#include "engine/render/particles.h"
#include "game/weapons/damage_manager.h"
#include "game/weapons/enemy_sound.h"
#include "helpers/math_asserts.h"
#include "weapon_scene.h"

namespace game {
namespace {

using engine::vec3;
using testing_support::circle_collider;

// Spawns shots and targets from small templates, steps the scene and reads back hit points,
// surviving objects, spawned effects and played sounds. The contact tests let colliders overlap,
// while the hit point tests call ApplyDamage directly on a lone target. What a test sets on a
// component is mostly set before the next frame, because the component starts there. Anything that
// may die is looked up by a handle taken beforehand: a null result means it is gone, whereas a
// kept reference would dangle.
constexpr const char* kParts = R"(
[Boom]
[Wreck]
body = {}

[PlayerShot]
tag = "Bullet"
colliders = [{ circle = 0.2, trigger = true }]
[PlayerShot.Damage]
Damage = 7
Effect = "Boom"

[EnemyShot]
tag = "EnemyBullet"
colliders = [{ circle = 0.2, trigger = true }]
[EnemyShot.Damage]
Damage = 7
Effect = "Boom"
is_enemy = true

[Target]
colliders = [{ circle = 0.5 }]
[Target.DamageManager]
HP = 100
HitSound = ["w_hit1", "w_hit2"]
)";

// Counts its calls, as a death handler would be called.
struct DeathProbe : FlightOnDead {
  // Goes up with each OnDead call, so a death that runs twice in one frame reads 2.
  int calls = 0;
  engine::ObjectHandle last_killer;
  void OnDead(engine::ObjectHandle killer) override {
    ++calls;
    last_killer = killer;
  }
};

class DamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.load(kParts);
    // The first frame has no time in it, so it is run here and the frames a test counts are full
    // steps of 1/60 s.
    scene.frame();
  }
  // An empty tag leaves the object as its template made it, and Target sets no tag, so this is how
  // a test gets an untagged one.
  engine::GameObject& target(const std::string& tag, vec3 at = vec3(0.0f)) {
    engine::GameObject& t = scene.spawn("Target", at);
    if (!tag.empty()) t.set_tag(tag);
    return t;
  }
  // Uses the component unchecked, so the object must still exist and hold a DamageManager.
  int hp(const engine::GameObject& o) const { return o.get_component<DamageManager>()->HP; }

  testing_support::WeaponScene scene;
};

// Three readings tell these apart. With ignored the shot lives on; vanished removes it without a
// Boom; went_off removes it with a Boom but leaves the target at 100; hit does the same and also
// takes 7 hit points.
enum class Outcome { ignored, vanished, went_off, hit };

// One row of the tag tables below. The last two members default to false, so a row spells them out
// only when it turns one on.
struct TagCase {
  const char* name;
  bool enemy_shot;
  const char* tag;
  Outcome outcome;
  bool dont_care_scene = false;
  bool bullet_to_bullet = false;
};
// GoogleTest shows a case by its name, as the test is named, not as raw bytes.
void PrintTo(const TagCase& c, std::ostream* os) { *os << c.name; }

class DamageTags : public DamageTest, public ::testing::WithParamInterface<TagCase> {};

// The circles have radii 0.5 and 0.2 and lie 0.3 apart, so they touch without any movement. The
// flags are set before the first of the three frames, so they already hold when the contact is
// handled.
TEST_P(DamageTags, DecideWhatAContactDoes) {
  const TagCase& c = GetParam();
  engine::GameObject& other = target(c.tag);
  engine::GameObject& shot = scene.spawn(c.enemy_shot ? "EnemyShot" : "PlayerShot", vec3(0.3f, 0, 0));
  auto& damage = *shot.get_component<Damage>();
  damage.dont_care_scene = c.dont_care_scene;
  damage.is_bullet_to_bullet = c.bullet_to_bullet;
  const engine::ObjectHandle shot_handle = shot.handle();
  scene.frames(3);
  const bool alive = scene.e.get(shot_handle) != nullptr;
  const int booms = scene.count("Boom");
  switch (c.outcome) {
    case Outcome::ignored:
      EXPECT_TRUE(alive);
      EXPECT_EQ(booms, 0);
      EXPECT_EQ(hp(other), 100);
      break;
    case Outcome::vanished:
      EXPECT_FALSE(alive);
      EXPECT_EQ(booms, 0);
      EXPECT_EQ(hp(other), 100);
      break;
    case Outcome::went_off:
      EXPECT_FALSE(alive);
      EXPECT_EQ(booms, 1);
      EXPECT_EQ(hp(other), 100);
      break;
    case Outcome::hit:
      EXPECT_FALSE(alive);
      EXPECT_EQ(booms, 1);
      EXPECT_EQ(hp(other), 93);
      break;
  }
}

// A player's shot hurts even an untagged object and scenery, unless dont_care_scene (the trailing
// true) is set. The two zones remove it without an effect, and the other tags let it pass.
INSTANTIATE_TEST_SUITE_P(
    PlayerShots, DamageTags,
    ::testing::Values(TagCase{"Enemy", false, "Enemy", Outcome::hit},
                      TagCase{"Untagged", false, "", Outcome::hit},
                      TagCase{"Stone", false, "Stone", Outcome::hit},
                      TagCase{"Scene", false, "Scene", Outcome::hit},
                      TagCase{"SceneIgnored", false, "Scene", Outcome::ignored, true},
                      TagCase{"BulletEndZone", false, "BulletEndZone", Outcome::vanished},
                      TagCase{"ReturnZone", false, "ReturnZone", Outcome::vanished},
                      TagCase{"Particle", false, "Particle", Outcome::ignored},
                      TagCase{"OwnTag", false, "Bullet", Outcome::ignored},
                      TagCase{"Bounce", false, "Bounce", Outcome::ignored},
                      TagCase{"Player", false, "Player", Outcome::ignored}),
    [](const ::testing::TestParamInfo<TagCase>& p) { return std::string(p.param.name); });

// Of these tags only Player loses hit points to an enemy shot. Stone and Scene set it off unhurt,
// where a player's shot would have hurt them. A Bullet is ignored until is_bullet_to_bullet, the
// second trailing flag, is on; then the shot goes off but still takes nothing from it.
INSTANTIATE_TEST_SUITE_P(
    EnemyShots, DamageTags,
    ::testing::Values(TagCase{"Player", true, "Player", Outcome::hit},
                      TagCase{"Stone", true, "Stone", Outcome::went_off},
                      TagCase{"Scene", true, "Scene", Outcome::went_off},
                      TagCase{"SceneIgnored", true, "Scene", Outcome::ignored, true},
                      TagCase{"BulletEndZone", true, "BulletEndZone", Outcome::vanished},
                      TagCase{"ReturnZone", true, "ReturnZone", Outcome::vanished},
                      TagCase{"Bullet", true, "Bullet", Outcome::ignored},
                      TagCase{"BulletToBullet", true, "Bullet", Outcome::went_off, false, true},
                      TagCase{"Bounce", true, "Bounce", Outcome::ignored},
                      TagCase{"MagicBall", true, "MagicBall", Outcome::ignored},
                      TagCase{"Enemy", true, "Enemy", Outcome::ignored}),
    [](const ::testing::TestParamInfo<TagCase>& p) { return std::string(p.param.name); });

// Bounce is a tag that enemy shots ignore, so the log line shows that contacts without any other
// result are written too.
TEST_F(DamageTest, EnemyShotLogsEachContactWhenAsked) {
  engine::LogCapture log(scene.e.log());
  target("Bounce");
  scene.spawn("EnemyShot", vec3(0.3f, 0, 0)).get_component<Damage>()->show_debug = true;
  scene.frames(2);
  EXPECT_TRUE(log.contains("hit=Bounce"));
}

// The shot at 0.25 overlaps both targets, at 0 and 0.5. It stays in contact for three frames, yet
// each target loses 7 only once, and the shot neither ends nor leaves a Boom.
TEST_F(DamageTest, PassThroughShotHurtsEverythingOnItsWay) {
  engine::GameObject& a = target("Enemy", vec3(0, 0, 0));
  engine::GameObject& b = target("Enemy", vec3(0.5f, 0, 0));
  engine::GameObject& laser = scene.spawn("PlayerShot", vec3(0.25f, 0, 0));
  laser.get_component<Damage>()->pass_through = true;
  const engine::ObjectHandle laser_handle = laser.handle();
  scene.frames(3);
  EXPECT_EQ(hp(a), 93);
  EXPECT_EQ(hp(b), 93);
  EXPECT_NE(scene.e.get(laser_handle), nullptr);
  EXPECT_EQ(scene.count("Boom"), 0);
}

// Same layout without pass_through. 200 - 7 = 193 means that just one target was hit; the sum is
// checked because the test does not depend on which contact comes first.
TEST_F(DamageTest, ShotGoesOffOnceWhenTwoTargetsAreTouchedInOneStep) {
  engine::GameObject& a = target("Enemy", vec3(0, 0, 0));
  engine::GameObject& b = target("Enemy", vec3(0.5f, 0, 0));
  scene.spawn("PlayerShot", vec3(0.25f, 0, 0));
  scene.frames(3);
  EXPECT_EQ(hp(a) + hp(b), 193);
  EXPECT_EQ(scene.count("Boom"), 1);
}

// The shooter is tagged Enemy, which a player's shot would otherwise hurt, so Owner alone spares
// it. The contact does not use up the shot either.
TEST_F(DamageTest, ShotNeverHitsItsOwnShooter) {
  engine::GameObject& shooter = target("Enemy");
  engine::GameObject& shot = scene.spawn("PlayerShot", vec3(0.3f, 0, 0));
  shot.get_component<Damage>()->Owner = shooter.handle();
  const engine::ObjectHandle shot_handle = shot.handle();
  scene.frames(3);
  EXPECT_EQ(hp(shooter), 100);
  EXPECT_NE(scene.e.get(shot_handle), nullptr);
}

// The shot overlaps the enemy all the time. A fuse of 0.5 s is 30 steps: after 20 frames (0.33 s)
// the shot is still there, after 35 (0.58 s) it has gone off without hurting what it touched.
TEST_F(DamageTest, WithContactsOffOnlyTheFuseSetsItOff) {
  engine::GameObject& enemy = target("Enemy");
  engine::GameObject& shot = scene.spawn("PlayerShot", vec3(0.3f, 0, 0));
  const engine::ObjectHandle shot_handle = shot.handle();
  auto& damage = *shot.get_component<Damage>();
  damage.HitedActive = false;
  damage.TimeActive = 0.5f;
  scene.frames(20);
  EXPECT_EQ(hp(enemy), 100);
  EXPECT_NE(scene.e.get(shot_handle), nullptr);
  scene.frames(15);
  EXPECT_EQ(scene.e.get(shot_handle), nullptr);
  EXPECT_EQ(scene.count("Boom"), 1);
}

// TimeActive is redrawn when the component starts, so it is read after one frame: 2 must end up
// between 1 and 2. Twenty draws make a wrong range likely to show, and a spacing of 3 keeps the
// shots from touching each other.
TEST_F(DamageTest, RandomFuseFallsInItsUpperHalf) {
  for (int i = 0; i < 20; ++i) {
    auto& damage = *scene.spawn("PlayerShot", vec3(50.0f + 3.0f * static_cast<float>(i), 0, 0)).get_component<Damage>();
    damage.TimeActive = 2.0f;
    damage.RandomTimeActive = true;
    scene.frame();
    EXPECT_GE(damage.TimeActive, 1.0f);
    EXPECT_LE(damage.TimeActive, 2.0f);
  }
}

TEST_F(DamageTest, ExplosiveShotHurtsOncePerColliderInItsRadiusAndPushesBodies) {
  engine::GameObject& touched = target("Enemy", vec3(0, 0, 0));
  touched.add_collider(circle_collider(0.3f));  // a second collider inside the radius
  engine::GameObject& near_one = target("Enemy", vec3(2.5f, 0, 0));
  near_one.add_rigid_body();
  engine::GameObject& far_one = target("Enemy", vec3(6, 0, 0));
  engine::GameObject& shot = scene.spawn("PlayerShot", vec3(0.5f, 0, 0));
  auto& damage = *shot.get_component<Damage>();
  damage.Explosive = true;
  damage.ExplosionRadius = 2.5f;
  scene.frames(3);
  EXPECT_EQ(hp(touched), 100 - 2 * 7);  // no direct hit on top of the area damage
  EXPECT_EQ(hp(near_one), 93);
  EXPECT_EQ(hp(far_one), 100);
  EXPECT_GT(near_one.rigid_body()->velocity.x, 0.0f);  // pushed away from the blast
}

// Nothing is near x = 40, so Active is called by hand. The trail must be unhooked from its parent
// before the shot is destroyed, or it would go with it. It then stops emitting and is removed
// after its 1 s, which 61 frames just exceed.
TEST_F(DamageTest, GoingOffReleasesTheTrailWhichLingers) {
  engine::GameObject& shot = scene.spawn("PlayerShot", vec3(40, 0, 0));
  const engine::ObjectHandle shot_handle = shot.handle();
  engine::GameObject& trail = scene.e.create_object("trail", &shot);
  const engine::ObjectHandle trail_handle = trail.handle();
  auto& smoke = trail.add_component<engine::ParticleEmitter>();
  auto& damage = *shot.get_component<Damage>();
  damage.DestroyAfterObject = trail.handle();
  damage.DestryAfterDuration = 1.0f;
  scene.frame();
  damage.Active();
  scene.frame();
  EXPECT_EQ(scene.e.get(shot_handle), nullptr);
  ASSERT_NE(scene.e.get(trail_handle), nullptr);
  EXPECT_EQ(trail.parent(), nullptr);
  EXPECT_EQ(smoke.rate, 0.0f);
  scene.frames(61);
  EXPECT_EQ(scene.e.get(trail_handle), nullptr);
}

// A hit is refused only when the hit points are already below zero. 20 - 20 = 0 runs the death, 0
// - 5 = -5 runs it again, and the third hit changes nothing. The object itself is gone only after
// the next frame, which is what lets further hits reach it.
TEST_F(DamageTest, ObjectAtExactlyZeroTakesOneMoreHitInTheFrameItDies) {
  engine::GameObject& enemy = target("Enemy", vec3(30, 0, 0));
  auto& probe = enemy.add_component<DeathProbe>();
  auto& hp_holder = *enemy.get_component<DamageManager>();
  hp_holder.HP = 20;
  scene.frame();
  const engine::GameObject& killer = scene.tagged("Player");
  hp_holder.ApplyDamage(20, &killer);
  EXPECT_EQ(hp_holder.HP, 0);
  hp_holder.ApplyDamage(5, &killer);  // same frame: still taken, the death runs again
  EXPECT_EQ(hp_holder.HP, -5);
  hp_holder.ApplyDamage(5, &killer);  // negative: refused
  EXPECT_EQ(hp_holder.HP, -5);
  EXPECT_EQ(probe.calls, 2);
  EXPECT_EQ(probe.last_killer, killer.handle());
  // Each accepted hit plays one of the two sounds. Which one is not fixed, so their counts are
  // added.
  EXPECT_EQ(scene.played("w_hit1") + scene.played("w_hit2"), 2);
  const engine::ObjectHandle enemy_handle = enemy.handle();
  scene.frame();
  EXPECT_EQ(scene.e.get(enemy_handle), nullptr);
}

// A hit of 0 is still a hit: it sounds, and it ends an object standing at 0, since zero is not
// refused and nothing is left above it. Both calls also show that a null killer is accepted.
TEST_F(DamageTest, ZeroHitPointsDieOnTheFirstHitAndZeroDamageStillSounds) {
  engine::GameObject& tough = target("Enemy", vec3(30, 0, 0));
  engine::GameObject& empty = target("Enemy", vec3(40, 0, 0));
  auto& probe = empty.add_component<DeathProbe>();
  empty.get_component<DamageManager>()->HP = 0;
  scene.frame();
  tough.get_component<DamageManager>()->ApplyDamage(0, nullptr);
  EXPECT_EQ(scene.played("w_hit1") + scene.played("w_hit2"), 1);
  empty.get_component<DamageManager>()->ApplyDamage(0, nullptr);
  EXPECT_EQ(probe.calls, 1);
}

TEST_F(DamageTest, BurnsFromBelowHalfOfItsStartingHitPoints) {
  engine::GameObject& enemy = target("Enemy", vec3(30, 0, 0));
  engine::GameObject& fire = scene.e.create_object("fire", &enemy);
  auto& flames = fire.add_component<engine::ParticleEmitter>();
  auto& hp_holder = *enemy.get_component<DamageManager>();
  // Set before the component's first frame, so that half is taken from this 25. Against the
  // template's 100, the 12 left after the first hit would already count as burning.
  hp_holder.HP = 25;
  hp_holder.OnFireParticle = fire.handle();
  scene.frame();
  EXPECT_FALSE(flames.emitting);  // put out when it starts
  hp_holder.ApplyDamage(13, nullptr);
  EXPECT_EQ(hp_holder.HP, 12);
  EXPECT_FALSE(flames.emitting);  // 25 × 0.5 → 12: not below it yet
  hp_holder.ApplyDamage(1, nullptr);
  EXPECT_TRUE(flames.emitting);
}

TEST_F(DamageTest, AHitFlashesEveryPartWithASecondMaterialUntilTheLastHitsFlashEnds) {
  engine::ModelLibrary models;
  models.load_text(R"(
[flashing]
colors = ["hull"]
materials = [["#806040"], ["#ffffff"], ["#ff2010"]]
[[flashing.shape]]
kind = "box"
size = [1, 1, 1]
color = "hull"
[plain]
colors = ["hull"]
materials = [["#806040"]]
[[plain.shape]]
kind = "box"
size = [1, 1, 1]
color = "hull"
)",
                   "flash_test.toml");
  // The parts name their models by text, so the library has to be reachable from the scene. The
  // flashing model has three material sets and the plain one a single set, which leaves nothing to
  // flash to.
  scene.e.set_service(&models);
  engine::GameObject& enemy = target("Enemy", vec3(30, 0, 0));
  enemy.model = "flashing";
  engine::GameObject& wing = scene.e.create_object("wing", &enemy);
  wing.model = "flashing";
  engine::GameObject& pod = scene.e.create_object("pod", &wing);
  pod.model = "plain";
  engine::GameObject& eye = scene.e.create_object("eye", &enemy);
  eye.model = "flashing";
  eye.material = 2;  // turned red by its owner: not the flash's to change
  auto& hp_holder = *enemy.get_component<DamageManager>();
  scene.frame();
  const auto materials = [&] {
    return std::vector<int>{enemy.material, wing.material, pod.material, eye.material};
  };

  // The 1e-9 keeps rounding in the summed frame times from costing an extra frame.
  const auto run_to = [&](double t) {
    while (scene.now() < t - 1e-9) scene.frame();
  };
  // The first hit's flash alone would end 0.08 s from here. The second hit, at about 0.05 s, moves
  // the end to about 0.13 s, so the parts are still lit at 0.1 s and back to material 0 at 0.15 s.
  // The eye keeps its 2 throughout.
  const double first = scene.now();
  hp_holder.ApplyDamage(10, nullptr);
  EXPECT_EQ(materials(), (std::vector<int>{1, 1, 0, 2}));
  run_to(first + 0.05);
  hp_holder.ApplyDamage(10, nullptr);  // a second hit keeps the flash lit
  run_to(first + 0.1);
  EXPECT_EQ(materials(), (std::vector<int>{1, 1, 0, 2})) << "past the first hit's 0.08 s";
  run_to(first + 0.05 + 0.1);
  EXPECT_EQ(materials(), (std::vector<int>{0, 0, 0, 2}));

  // A flash shows up within ApplyDamage itself, as the first check above relies on, so no frame is
  // needed to see that it stays away.
  hp_holder.HitFlash = 0.0f;
  hp_holder.ApplyDamage(10, nullptr);
  EXPECT_EQ(enemy.material, 0) << "flash turned off";
}

TEST_F(DamageTest, DeathEffectKeepsTheVelocityAndTumbles) {
  engine::GameObject& enemy = target("Enemy", vec3(30, 0, 0));
  enemy.add_rigid_body().velocity = vec3(-3, 1, 0);
  auto& hp_holder = *enemy.get_component<DamageManager>();
  // Target names no effect of its own. Wreck declares an empty body because the dying object's
  // velocity is handed to that body; without one there would be nothing to carry it.
  hp_holder.Effect = engine::TemplateRef{&scene.e.templates().get("Wreck")};
  scene.frame();
  hp_holder.ApplyDamage(500, nullptr);
  scene.frame();
  ASSERT_EQ(scene.count("Wreck"), 1);
  engine::GameObject& wreck = *scene.made_from("Wreck")[0];
  EXPECT_TRUE(testing_support::near(wreck.rigid_body()->velocity, vec3(-3, 1, 0), 1e-3f));
  EXPECT_GT(glm::length(wreck.rigid_body()->angular_velocity), 1.0f);
  scene.frames(120);
  EXPECT_EQ(scene.count("Wreck"), 0);
}

TEST_F(DamageTest, EnemySoundsWhenThePlayersShotsTouchIt) {
  engine::GameObject& enemy = target("Enemy");
  enemy.add_component<engine::AudioSource>();
  enemy.add_component<EnemySound>().esound1 = engine::SoundRef("w_clang");
  // This trigger overlaps the enemy from the other side, 0.4 away with radii 0.5 and 0.2, and must
  // stay silent because of its tag.
  engine::GameObject& other = scene.tagged("Stone", vec3(0.4f, 0, 0));
  other.add_collider(circle_collider(0.2f, true));
  scene.frames(2);
  EXPECT_EQ(scene.played("w_clang"), 0);
  // With contacts off the shot does not go off, so the sound comes from the touch itself and not
  // from damage.
  scene.spawn("PlayerShot", vec3(-0.4f, 0, 0)).get_component<Damage>()->HitedActive = false;
  scene.frames(2);
  EXPECT_EQ(scene.played("w_clang"), 1);
}

}  // namespace
}  // namespace game
