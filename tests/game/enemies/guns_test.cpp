// The ground guns, the aiming parts and the fire objects: aim, sway, ranges, the flower's cycle,
// the burner's releases and rest, the three-launcher gun's turn and sides, and the flames.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "enemy_scene.h"
#include "game/enemies/cactus_look_at.h"
#include "game/enemies/enemy_fire1.h"
#include "game/enemies/enemy_fire_d.h"
#include "game/enemies/enemy_gun2.h"
#include "game/enemies/enemy_gun3.h"
#include "game/play/game_manager.h"
#include "game/weapons/damage_manager.h"
#include "game/weapons/weapon_launcher_enemy.h"
#include "helpers/math_asserts.h"

namespace {

using engine::vec3;
using testing_support::EnemyScene;

// Launchers with no gate to speak of (FireRate 0) leave one shot per fire request, so the shots
// made from each count the gun's requests to that launcher.
constexpr const char* kGuns = R"(
[Shot0]
[Shot1]
[Shot2]
[Imp41]
[Imp42]
[Boom]
[Ember]

[Cactus]
[Cactus.Cactus_LookAT]
is_look_at = true

[Swayer]
[Swayer.parts.craft]
[Swayer.Cactus_LookAT]
craft = "craft"

[Turret]
position = [0, 0, 0]
[Turret.parts.barrel]
position = [0, 1, 0]
[Turret.parts.barrel.Gun_LookAt]

[Gun1]
[Gun1.EnemyGun1]
[Gun1.WeaponControllerEnemy]
WeaponLists = ["l0"]
[Gun1.parts.l0.WeaponLauncherEnemy]
NormalGun = "Shot0"
FireRate = 0.0
InfinityAmmo = true

[Flower]
[Flower.EnemyGun1]
is_flower = true
flower1 = "closed"
flower2 = "open"
[Flower.parts.closed]
[Flower.parts.open]
[Flower.WeaponControllerEnemy]
WeaponLists = ["l0"]
[Flower.parts.l0.WeaponLauncherEnemy]
NormalGun = "Shot0"
FireRate = 0.0
InfinityAmmo = true

[Burner]
[Burner.parts.craft]
[Burner.EnemyGun2]
craft = "craft"
Enemy41 = "Imp41"
Enemy42 = "Imp42"

[Gun3]
[Gun3.EnemyGun3]
[Gun3.WeaponControllerEnemy]
WeaponLists = ["l0", "l1", "l2"]
[Gun3.parts.l0.WeaponLauncherEnemy]
NormalGun = "Shot0"
FireRate = 0.0
InfinityAmmo = true
[Gun3.parts.l1.WeaponLauncherEnemy]
NormalGun = "Shot1"
FireRate = 0.0
InfinityAmmo = true
[Gun3.parts.l2.WeaponLauncherEnemy]
NormalGun = "Shot2"
FireRate = 0.0
InfinityAmmo = true

[Fire]
[Fire.parts.craft]
[Fire.EnemyFire1]
craft = "craft"
[Fire.DamageManager]
HP = 10
Effect = "Boom"
[Fire.EnemyDead]
ScoreAdd = 500
has_sub_e_1 = true
SubE1_Obj = "Ember"

[Serpent]
[Serpent.parts.head]
[Serpent.parts.body]
[Serpent.parts.tail]
[Serpent.EnemyFireD]
Head = "head"
Body1 = "body"
Trail = "tail"
)";

// The signed turn of an object about z, in degrees (-180..180].
float z_angle(const engine::quat& q) {
  const vec3 x = q * vec3(1, 0, 0);
  return glm::degrees(std::atan2(x.y, x.x));
}

struct GunsTest : ::testing::Test {
  EnemyScene s;
  std::vector<std::pair<std::string, double>> spawns;
  GunsTest() {
    s.load(kGuns);
    s.e.on_spawn = [this](const engine::GameObject&, const engine::Template& t) {
      spawns.emplace_back(t.name, s.now());
    };
  }
  std::vector<double> times_of(const std::string& templ) const {
    std::vector<double> out;
    for (const auto& [name, t] : spawns) {
      if (name == templ) out.push_back(t);
    }
    return out;
  }
  int shots(const std::string& templ) const { return static_cast<int>(times_of(templ).size()); }
  engine::GameObject& part(engine::GameObject& root, const char* name) { return *root.find_child(name); }
};

// ---- aiming parts

struct AimCase {
  const char* templ;
  vec3 ship;     // relative to the aiming object
  float facing;  // +1: its up axis turns toward the ship; -1: its down axis does
};

TEST_F(GunsTest, AimingPartsTurnTheirAxisTowardTheShipGraduallyAndHoldWithoutOne) {
  const AimCase cases[] = {
      {"Cactus", {5, 0, 0}, 1},  {"Cactus", {0, -6, 0}, 1}, {"Cactus", {-3, 4, 0}, 1},
      {"Turret", {5, 0, 0}, -1}, {"Turret", {0, 6, 0}, -1}, {"Turret", {-4, -3, 0}, -1},
  };
  for (const AimCase& c : cases) {
    SCOPED_TRACE(std::string(c.templ) + " ship at " + std::to_string(c.ship.x) + "," + std::to_string(c.ship.y));
    EnemyScene t;
    t.load(kGuns);
    engine::GameObject& root = t.spawn(c.templ, {2, -1, 0});
    engine::GameObject* aimer = root.find_child("barrel") ? root.find_child("barrel") : &root;
    const auto h = aimer->handle();
    engine::GameObject& ship = t.player(aimer->position() + c.ship);
    const vec3 toward = glm::normalize(c.ship) * c.facing;

    t.frames(3);
    // A few frames turn it a little of the way, never all of it.
    const float first = glm::degrees(std::acos(glm::clamp(glm::dot(t.get(h)->up(), vec3(0, 1, 0)), -1.0f, 1.0f)));
    const float whole = glm::degrees(std::acos(glm::clamp(glm::dot(toward, vec3(0, 1, 0)), -1.0f, 1.0f)));
    if (whole > 1.0f) {
      EXPECT_GT(first, 0.0f);
      EXPECT_LT(first, whole * 0.1f);
    }
    t.run_until(30.0);
    EXPECT_TRUE(testing_support::near(t.get(h)->up(), toward, 1e-3f));

    // With the ship gone it stays where it points.
    ship.set_tag("Gone");
    t.get(h)->set_rotation(engine::euler(0, 0, 33));
    t.frames(60);
    EXPECT_NEAR(z_angle(t.get(h)->rotation()), 33.0f, 1e-3f);
  }
}

TEST_F(GunsTest, CactusShipStraightRightGivesAQuarterTurnTowardPlusX) {
  engine::GameObject& cactus = s.spawn("Cactus", {0, 0, 0});
  s.player({8, 0, 0});
  s.run_until(30.0);
  EXPECT_NEAR(z_angle(cactus.rotation()), -90.0f, 0.05f);  // 90 about the back axis
  EXPECT_TRUE(testing_support::near(cactus.up(), vec3(1, 0, 0), 1e-3f));
}

// ---- swaying cactus

TEST_F(GunsTest, SwayingCactusSwingsTwoAndAHalfSecondsEachWayFirstAsRotateLeftSays) {
  for (bool left : {true, false}) {
    SCOPED_TRACE(left ? "rotate_left" : "rotate right");
    EnemyScene t;
    t.load(kGuns);
    engine::GameObject& cactus = t.spawn("Swayer");
    cactus.get_component<game::Cactus_LookAT>()->rotate_left = left;
    engine::GameObject& craft = *cactus.find_child("craft");
    const float sign = left ? 1.0f : -1.0f;
    // 20 degrees per second: out to 50 in 2.5 s, back to 0 by 5 s, out again by 7.5 s.
    const std::pair<double, float> samples[] = {{1.0, 20}, {2.5, 50}, {4.0, 20}, {5.0, 0},
                                                {6.5, 30}, {7.5, 50}, {9.0, 20}};
    for (const auto& [at, angle] : samples) {
      t.run_until(at);
      EXPECT_NEAR(z_angle(craft.local_rotation()), sign * angle, 0.7f) << "at " << at;
    }
    EXPECT_NEAR(z_angle(cactus.rotation()), 0.0f, 1e-4f);  // the root never turns
  }
}

// ---- EnemyGun1

TEST_F(GunsTest, RangeGunFiresOnlyWhileTheShipIsWithinForty) {
  struct Case {
    bool ship;
    vec3 gun;
    bool fires;
  };
  const Case cases[] = {
      {true, {39.5f, 0, 0}, true},   {true, {40.5f, 0, 0}, false},
      {true, {24, 32.5f, 0}, false},  // 40.3 away: the full distance counts
      {false, {39.5f, 0, 0}, true},   // no ship: measured to the origin
      {false, {0, 0, 41}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.gun.x) + "," + std::to_string(c.gun.y) + "," + std::to_string(c.gun.z));
    EnemyScene t;
    t.load(kGuns);
    int n = 0;
    t.e.on_spawn = [&](const engine::GameObject&, const engine::Template& tp) { n += tp.name == "Shot0"; };
    if (c.ship) t.player({0, 0, 0});
    t.spawn("Gun1", c.gun);
    t.run_until(1.0);
    if (c.fires) {
      EXPECT_GE(n, 50);  // every frame
    } else {
      EXPECT_EQ(n, 0);
    }
  }
}

TEST_F(GunsTest, FlowerNeverApproachedStaysClosedAndLooksAgainEveryOneAndAHalfSeconds) {
  engine::GameObject& ship = s.player({35, 0, 0});
  engine::Random draw = s.e.random();  // the flower's first wait is the game's next draw
  const double first = draw.range_float(2.0f, 6.0f);
  engine::GameObject& flower = s.spawn("Flower");
  engine::GameObject& closed = part(flower, "closed");
  engine::GameObject& open = part(flower, "open");
  // The ship comes within range between the third and the fourth look.
  const double arrive = first + 3 * 1.5 + 0.7;
  while (s.now() < arrive) {
    s.frame();
    ASSERT_TRUE(closed.active_self());
    ASSERT_FALSE(open.active_self());
  }
  EXPECT_EQ(shots("Shot0"), 0);
  ship.set_position({29, 0, 0});
  s.run_until(first + 4 * 1.5 - 0.05);
  EXPECT_TRUE(closed.active_self());
  s.run_until(first + 4 * 1.5 + 0.05);
  EXPECT_TRUE(open.active_self());
  EXPECT_FALSE(closed.active_self());
  EXPECT_EQ(shots("Shot0"), 1);
}

TEST_F(GunsTest, ApproachedFlowerOpensHalfASecondWithOneShotThenClosesTwoToSixSeconds) {
  s.player({10, 0, 0});
  engine::GameObject& flower = s.spawn("Flower");
  engine::GameObject& open = part(flower, "open");
  std::vector<double> opened, closed_again;
  bool was_open = false;
  while (s.now() < 40.0) {
    s.frame();
    const bool is_open = open.active_self();
    EXPECT_NE(is_open, part(flower, "closed").active_self());
    if (is_open && !was_open) opened.push_back(s.now());
    if (!is_open && was_open) closed_again.push_back(s.now());
    was_open = is_open;
  }
  ASSERT_GE(opened.size(), 5u);
  EXPECT_GE(opened[0], 2.0 - 1e-6);
  EXPECT_LE(opened[0], 6.0 + 0.02);
  for (size_t i = 0; i < closed_again.size(); ++i) {
    EXPECT_NEAR(closed_again[i] - opened[i], 0.5, 0.02);
    if (i + 1 < opened.size()) {
      EXPECT_GE(opened[i + 1] - closed_again[i], 2.0 - 0.02);
      EXPECT_LE(opened[i + 1] - closed_again[i], 6.0 + 0.02);
    }
  }
  // One request per opening, in the frame it opens.
  const std::vector<double> t = times_of("Shot0");
  ASSERT_EQ(t.size(), opened.size());
  for (size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(t[i], opened[i], 1e-9);
}

// ---- EnemyGun2

TEST_F(GunsTest, BurnerReleasesFiveAtTheirTimesAboveOrBelowTaggedEnemyWithNoRotation) {
  for (bool upside : {false, true}) {
    SCOPED_TRACE(upside ? "upside down" : "upright");
    EnemyScene t;
    t.load(kGuns);
    std::vector<std::pair<std::string, double>> made;
    t.e.on_spawn = [&](const engine::GameObject&, const engine::Template& tp) { made.emplace_back(tp.name, t.now()); };
    t.player({10, -2, 0});
    engine::GameObject& burner = t.spawn("Burner", {4, -2, 1.5f});
    burner.set_rotation(engine::euler(0, 0, 30));
    burner.get_component<game::EnemyGun2>()->is_upsidedonw = upside;
    t.frame();  // the ship is within 17: it starts burning now
    const double t0 = t.now();
    t.run_until(t0 + 3.0);
    const char* kept = upside ? "Imp42" : "Imp41";
    const char* other = upside ? "Imp41" : "Imp42";
    ASSERT_EQ(t.count(kept), 5);
    EXPECT_EQ(t.count(other), 0);
    const double offsets[] = {0.5, 0.8, 1.1, 1.4, 1.7};
    std::vector<double> at;
    for (const auto& [name, when] : made) {
      if (name == kept) at.push_back(when);
    }
    for (int i = 0; i < 5; ++i) {
      EXPECT_NEAR(at[static_cast<size_t>(i)] - t0, offsets[i], testing_support::kStep);
      engine::GameObject& imp = *t.made_from(kept)[static_cast<size_t>(i)];
      EXPECT_TRUE(testing_support::near(imp.position(), vec3(4, upside ? -5 : 1, 0)));
      EXPECT_NEAR(glm::abs(imp.rotation().w), 1.0f, 1e-6f);
      EXPECT_EQ(imp.tag(), engine::Tag::of("Enemy"));
    }
  }
}

TEST_F(GunsTest, BurnerSpinsFiveSecondsThenRestsSixBeforeItBurnsAgain) {
  engine::GameObject& ship = s.player({30, 0, 0});
  engine::GameObject& burner = s.spawn("Burner", {0, 0, 0});
  engine::GameObject& craft = part(burner, "craft");
  s.run_until(1.0);
  EXPECT_EQ(s.count("Imp41"), 0);  // 30 away: armed, waiting
  ship.set_position({16, 0, 0});
  s.frame();
  const double t0 = s.now();
  s.run_until(t0 + 2.5);
  EXPECT_NEAR(z_angle(craft.local_rotation()), 50.0f, 0.7f);
  s.run_until(t0 + 5.2);
  EXPECT_NEAR(z_angle(craft.local_rotation()), 100.0f, 0.7f);
  EXPECT_EQ(s.count("Imp41"), 5);
  // Resting: the ship stays close, yet nothing turns and nothing comes until 6 s after it stopped.
  ship.set_position({5, 0, 0});
  s.run_until(t0 + 10.95);
  EXPECT_EQ(s.count("Imp41"), 5);
  EXPECT_NEAR(z_angle(craft.local_rotation()), 100.0f, 0.7f);
  s.run_until(t0 + 11.7);
  EXPECT_EQ(s.count("Imp41"), 6);
  const std::vector<double> t = times_of("Imp41");
  EXPECT_NEAR(t[5] - t0, 11.5, 2 * testing_support::kStep);
}

// ---- EnemyGun3

TEST_F(GunsTest, ThreeLauncherGunAsksItsLaunchersInTurnWhetherOrNotOneFires) {
  s.player({10, 0, 0});
  engine::GameObject& gun = s.spawn("Gun3", {0, 0, 0});
  // Launcher 0 is gated for far longer than the run: its turns still pass.
  gun.find_child("l0")->get_component<game::WeaponLauncherEnemy>()->FireRate = 100.0f;
  s.frames(31);
  EXPECT_EQ(shots("Shot0"), 0);
  const std::vector<double> a = times_of("Shot1");
  const std::vector<double> b = times_of("Shot2");
  ASSERT_GE(a.size(), 9u);
  ASSERT_GE(b.size(), 9u);
  for (size_t i = 1; i < a.size(); ++i) EXPECT_NEAR(a[i] - a[i - 1], 3 * testing_support::kStep, 1e-9);
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) EXPECT_NEAR(b[i] - a[i], testing_support::kStep, 1e-9);
}

TEST_F(GunsTest, ThreeLauncherGunFiresWithinFortyOnTheSideItGuards) {
  struct Case {
    bool up, dn;
    vec3 ship;  // the gun is at the origin
    bool fires;
  };
  const Case cases[] = {
      {false, false, {5, 6, 0}, true},  {false, false, {5, -6, 0}, true},     {true, false, {5, 6, 0}, true},
      {true, false, {5, -6, 0}, false}, {false, true, {5, -6, 0}, true},      {false, true, {5, 6, 0}, false},
      {true, true, {5, 6, 0}, true},    {true, true, {5, -6, 0}, false},  // only the upward rule
      {true, false, {5, 0, 0}, true},   {false, true, {5, 0, 0}, true},   // level: either side
      {true, true, {5, 0, 0}, true},    {false, false, {0, 40.5f, 0}, false}, {false, false, {0, 39.5f, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "up " << c.up << " dn " << c.dn << " ship " << c.ship.x << "," << c.ship.y);
    EnemyScene t;
    t.load(kGuns);
    int n = 0;
    t.e.on_spawn = [&](const engine::GameObject&, const engine::Template& tp) { n += tp.name.rfind("Shot", 0) == 0; };
    t.player(c.ship);
    engine::GameObject& gun = t.spawn("Gun3", {0, 0, 0});
    auto* g = gun.get_component<game::EnemyGun3>();
    g->is_attack_up = c.up;
    g->is_attack_dn = c.dn;
    t.frames(30);
    EXPECT_EQ(n > 0, c.fires) << n;
  }
}

// ---- EnemyFire1

TEST_F(GunsTest, FireTypesRiseSpinOrStay) {
  // Type 1: still for 3 s, then up its own up axis at 8; gone at 18 s.
  engine::GameObject& riser = s.spawn("Fire", {0, 0, 0});
  riser.set_rotation(engine::euler(0, 0, 90));  // own up points to -x
  // Type 2: spins its craft at 120 degrees per second; gone at 2 s.
  engine::GameObject& spinner = s.spawn("Fire", {5, 5, 0});
  spinner.get_component<game::EnemyFire1>()->e_type = 2;
  // Any other type: stays put for good.
  engine::GameObject& stayer = s.spawn("Fire", {-5, 5, 0});
  stayer.get_component<game::EnemyFire1>()->e_type = 3;
  const auto r = riser.handle(), sp = spinner.handle(), st = stayer.handle();

  s.run_until(1.0);
  EXPECT_NEAR(z_angle(part(spinner, "craft").local_rotation()), 120.0f, 2.5f);
  s.run_until(1.95);
  EXPECT_TRUE(s.alive(sp));
  s.run_until(2.05);
  EXPECT_FALSE(s.alive(sp));
  s.run_until(2.95);
  EXPECT_TRUE(testing_support::near(s.get(r)->position(), vec3(0, 0, 0)));
  s.run_until(4.0);
  EXPECT_NEAR(s.get(r)->position().x, -8.0f, 0.15f);
  EXPECT_NEAR(s.get(r)->position().y, 0.0f, 1e-3f);
  s.run_until(17.95);
  EXPECT_TRUE(s.alive(r));
  s.run_until(18.05);
  EXPECT_FALSE(s.alive(r));
  s.run_until(60.0);
  ASSERT_TRUE(s.alive(st));
  EXPECT_TRUE(testing_support::near(s.get(st)->position(), vec3(-5, 5, 0)));
  EXPECT_EQ(s.count("Boom"), 0);  // burning out is silent
}

TEST_F(GunsTest, FireDestroysItselfThroughItsHitPointsWithoutScore) {
  s.e.create_object("score").add_component<game::GameManager>();
  game::run_state.score.Score = 0;
  s.player({20, 0, 0});
  engine::GameObject& fire = s.spawn("Fire", {1, 2, 0});
  engine::GameObject& tough = s.spawn("Fire", {3, 2, 0});
  tough.get_component<game::DamageManager>()->HP = 1500;
  const auto f = fire.handle(), t = tough.handle();
  s.frame();
  fire.get_component<game::EnemyFire1>()->schedule("Destroy_Self", 0.5);
  tough.get_component<game::EnemyFire1>()->Destroy_Self();
  s.run_until(0.7);
  EXPECT_FALSE(s.alive(f));
  EXPECT_TRUE(s.alive(t));  // more than 1000 left
  EXPECT_EQ(s.count("Boom"), 1);
  EXPECT_EQ(s.count("Ember"), 1);  // the regular death path ran
  EXPECT_EQ(game::run_state.score.Score, 0);
  game::run_state.score.Score = 0;
}

// ---- EnemyFireD

TEST_F(GunsTest, SerpentDriftsByItsMoveStyleAndSwaysBodyAndTailEveryOneAndAHalfSeconds) {
  const std::pair<int, engine::vec2> drift[] = {{1, {0.8f, 0.8f}}, {2, {-0.8f, 0.8f}}, {3, {0.8f, 0}},
                                                {4, {-1.6f, 0}},   {5, {0.8f, -0.8f}}, {6, {-0.8f, -0.8f}},
                                                {0, {0, 0}},       {7, {0, 0}}};
  std::vector<engine::ObjectHandle> serpents;
  for (const auto& [style, v] : drift) {
    engine::GameObject& o = s.spawn("Serpent", {0, 0, 0});
    o.get_component<game::EnemyFireD>()->move_style = style;
    serpents.push_back(o.handle());
  }
  engine::GameObject& first = *s.get(serpents[0]);
  // Body and tail turn the negative way first, 5 degrees per second, reversing every 1.5 s: out to
  // -7.5 and back to level, over and over.
  const std::pair<double, float> sway[] = {{1.5, -7.5f}, {2.25, -3.75f}, {3.0, 0}, {4.5, -7.5f}, {6.0, 0}};
  for (const auto& [at, angle] : sway) {
    s.run_until(at);
    EXPECT_NEAR(z_angle(part(first, "body").local_rotation()), angle, 0.2f) << "at " << at;
    EXPECT_NEAR(z_angle(part(first, "tail").local_rotation()), angle, 0.2f) << "at " << at;
    EXPECT_NEAR(z_angle(part(first, "head").local_rotation()), 0.0f, 1e-4f);
  }
  s.run_until(10.0);
  for (size_t i = 0; i < serpents.size(); ++i) {
    const vec3 want(drift[i].second * 10.0f, 0.0f);
    EXPECT_TRUE(testing_support::near(s.get(serpents[i])->position(), want, 0.1f)) << "style " << drift[i].first;
  }
  s.run_until(35.95);
  EXPECT_TRUE(s.alive(serpents[0]));
  s.run_until(36.05);
  EXPECT_FALSE(s.alive(serpents[0]));
}

}  // namespace

namespace {

// ---- removal zones

// Every gun, aiming part and flame leaves at once when a removal zone reaches it, however long its
// own timers still had to run: a zone sweeps over each one as it stands.
TEST(GunsRemovalTest, EachLeavesAtOnceWhenARemovalZoneReachesIt) {
  const char* kinds[] = {"Cactus_LookAT", "Gun_LookAt", "EnemyGun1", "EnemyGun2",
                         "EnemyGun3",     "EnemyFire1", "EnemyFireD"};
  for (const char* kind : kinds) {
    SCOPED_TRACE(kind);
    EnemyScene t;
    t.load(std::string("[Imp41]\n[Thing]\ncolliders = [{ circle = 0.5, trigger = true }]\n[Thing.") + kind + "]\n" +
           (std::string(kind) == "EnemyGun2" ? "Enemy41 = \"Imp41\"\n" : ""));
    t.player({30, 0, 0});
    const auto h = t.spawn("Thing", {0, 0, 0}).handle();
    engine::GameObject& zone = t.zone("DeadZone", {0, 20, 0}, {4, 4});
    t.run_until(1.0);
    ASSERT_TRUE(t.alive(h));
    zone.set_position({0, 0, 0});
    t.frames(2);
    EXPECT_FALSE(t.alive(h));
  }
}

}  // namespace
