// The player's weapon selector and launcher: which launchers the weapon flags fire, the fire-rate
// gate, ammunition and reloads, muzzles in turn, sounds, and the lock-on with its markers.

#include "game/weapons/weapon_launcher1.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/render/camera.h"
#include "engine/core/screen.h"
#include "engine/render/gui.h"
#include "game/weapons/weapon_controller1.h"
#include "helpers/math_asserts.h"
#include "weapon_scene.h"

namespace game {
namespace {

using engine::vec3;
using testing_support::near;

// A ship with the conventional four launchers; every projectile is a plain object that stays put.
constexpr const char* kShip = R"(
[Shot]
[DoubleShot]
[Laser1]
[Laser2]
[Laser3]
[Laser4]
[Missile1]
[Missile2]
[Missile3]
[Missile4]
[Flash]
[Shell]
body = {}

[Ship]
tag = "Player"
[Ship.WeaponController1]
WeaponLists = ["main", "double", "missile", "missile2"]

[Ship.parts.main]
position = [1, 0, 0]
[Ship.parts.main.WeaponLauncher1]
NormalGun = "Shot"
Laser1 = "Laser1"
Laser2 = "Laser2"
Laser3 = "Laser3"
Laser4 = "Laser4"
InfinityAmmo = true
Spread = 0
SoundGun = ["w_shot", "w_laser"]
SoundReloading = "w_reloading"
SoundReloaded = "w_reloaded"

[Ship.parts.double.WeaponLauncher1]
NormalGun = "DoubleShot"
InfinityAmmo = true

[Ship.parts.missile.WeaponLauncher1]
isMissile = true
Missile1 = "Missile1"
Missile2 = "Missile2"
Missile3 = "Missile3"
Missile4 = "Missile4"
InfinityAmmo = true

[Ship.parts.missile2.WeaponLauncher1]
isMissile = true
Missile2 = "Missile2"
InfinityAmmo = true

[Turret]
[Turret.parts.a]
position = [0, 2, 0]
[Turret.parts.b]
position = [0, -2, 0]
[Turret.parts.s]
position = [5, 5, 0]
[Turret.WeaponLauncher1]
NormalGun = "Shot"
Muzzle = "Flash"
Shell = "Shell"
MissileOuter = ["a", "b"]
ShellOuter = ["a", "s"]
InfinityAmmo = true
)";

class WeaponLauncher1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.load(kShip);
    scene.e.on_spawn = [this](const engine::GameObject&, const engine::Template& t) {
      spawns.emplace_back(t.name, scene.now());
    };
  }
  engine::GameObject& ship() {
    if (!ship_) ship_ = &scene.spawn("Ship");
    return *ship_;
  }
  WeaponController1& controller() { return *ship().get_component<WeaponController1>(); }
  WeaponLauncher1& launcher(const char* part) { return *ship().find_child(part)->get_component<WeaponLauncher1>(); }
  // Frames of `dt` with the ship firing in each, as it does while the fire button is held.
  void fire_for(int frames, double dt = testing_support::kStep) {
    for (int i = 0; i < frames; ++i) {
      scene.e.frame(dt);
      controller().LaunchWeapon();
    }
    scene.e.frame(dt);  // reports the last frame's spawns
  }
  std::vector<double> times_of(const std::string& templ) const {
    std::vector<double> out;
    for (const auto& [name, t] : spawns) {
      if (name == templ) out.push_back(t);
    }
    return out;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& [name, t] : spawns) {
      if (name != "Ship") out.push_back(name);
    }
    return out;
  }

  testing_support::WeaponScene scene;
  engine::GameObject* ship_ = nullptr;
  std::vector<std::pair<std::string, double>> spawns;
};

TEST_F(WeaponLauncher1Test, ConsecutiveShotsAreTwoFireRatePeriodsApart) {
  ship();
  // Frames of 0.05 s: the first shot needs a time past the default 0.1 s gate; each later one a time
  // past the last shot plus twice the normal shot's 0.16 s.
  fire_for(25, 0.05);
  const std::vector<double> t = times_of("Shot");
  ASSERT_EQ(t.size(), 4u);
  EXPECT_NEAR(t[0], 0.15, 1e-9);
  EXPECT_NEAR(t[1], 0.50, 1e-9);
  EXPECT_NEAR(t[2], 0.85, 1e-9);
  EXPECT_NEAR(t[3], 1.20, 1e-9);
  EXPECT_FLOAT_EQ(launcher("main").FireRate, 0.16f);
}

TEST_F(WeaponLauncher1Test, InfinityAmmoRunsAReloadAfterEveryShotWithoutBlockingFire) {
  WeaponLauncher1& gun = launcher("main");
  gun.ReloadTime = 0.25f;
  fire_for(12);  // first shot at 7/60 s
  ASSERT_EQ(times_of("Shot").size(), 1u);
  EXPECT_TRUE(gun.Reloading);
  EXPECT_EQ(scene.played("w_reloading"), 1);
  EXPECT_EQ(scene.played("w_reloaded"), 0);
  EXPECT_NEAR(gun.timetolockcount, 8.0 / 60.0, 1e-9);  // the reload began with an unlock

  fire_for(40);
  // Shots keep their gate while reloads come and go; each shot starts one more cycle.
  const std::vector<double> t = times_of("Shot");
  ASSERT_GE(t.size(), 2u);
  EXPECT_GT(t[1] - t[0], 0.32);
  EXPECT_LT(t[1] - t[0], 0.32 + 1.5 / 60.0);
  EXPECT_EQ(scene.played("w_reloading"), static_cast<int>(t.size()));
  EXPECT_GE(scene.played("w_reloaded"), 1);
}

TEST_F(WeaponLauncher1Test, AFiniteLauncherWaitsOutItsReloadThenHoldsAFullLoad) {
  WeaponLauncher1& gun = launcher("main");
  gun.InfinityAmmo = false;
  gun.Ammo = gun.AmmoMax = 2;
  gun.ReloadTime = 1.0f;
  fire_for(150);
  const std::vector<double> t = times_of("Shot");
  ASSERT_EQ(t.size(), 4u);
  // The reload starts the frame after the second shot and must run its whole second first.
  EXPECT_GE(t[2] - t[1], 1.0);
  EXPECT_LT(t[2] - t[1], 1.0 + 3.0 / 60.0);
  EXPECT_EQ(scene.played("w_reloading"), 2);
  EXPECT_EQ(scene.played("w_reloaded"), 1);
  EXPECT_EQ(gun.Ammo, 0);
}

struct FlagCase {
  const char* name;
  bool laser, dbl, missile;
  int laser_type, missile_type;
  std::vector<std::string> fired;  // in firing order
};
// GoogleTest shows a case by its name, as the test is named, not as raw bytes.
void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name; }

class WeaponFlags : public WeaponLauncher1Test, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(WeaponFlags, SelectTheLaunchersAndTheirProjectiles) {
  const FlagCase& c = GetParam();
  game::run_state.ship.islaser = c.laser;
  game::run_state.ship.isdouble = c.dbl;
  game::run_state.ship.ismissile = c.missile;
  game::run_state.ship.laser_type = c.laser_type;
  game::run_state.ship.missile_type = c.missile_type;
  fire_for(8);  // exactly one firing frame past the first gate
  EXPECT_EQ(names(), c.fired);
  EXPECT_FLOAT_EQ(launcher("main").FireRate, c.laser ? 0.18f : 0.16f);
  EXPECT_FLOAT_EQ(launcher("missile").FireRate, 0.1f);  // a missile launcher keeps its own
}

INSTANTIATE_TEST_SUITE_P(
    Table, WeaponFlags,
    ::testing::Values(FlagCase{"Normal", false, false, false, 1, 3, {"Shot"}},
                      FlagCase{"Double", false, true, false, 1, 3, {"Shot", "DoubleShot"}},
                      FlagCase{"LaserExcludesDouble", true, true, false, 2, 3, {"Laser2"}},
                      FlagCase{"LaserOutOfRangeIsVariant4", true, false, false, 9, 3, {"Laser4"}},
                      FlagCase{"MissileType3FiresOnlyLauncher2", false, false, true, 1, 3, {"Shot", "Missile3"}},
                      FlagCase{"MissileType2FiresLaunchers2And3", false, false, true, 1, 2,
                               {"Shot", "Missile2", "Missile2"}},
                      FlagCase{"UnknownMissileTypeKeepsTheLastProjectile", false, false, true, 1, 7, {"Shot"}}),
    [](const ::testing::TestParamInfo<FlagCase>& p) { return std::string(p.param.name); });

TEST_F(WeaponLauncher1Test, SelectorIndexRules) {
  WeaponController1& c = controller();
  c.LaunchWeapon(9);  // outside the list: nothing, but it is the current weapon now
  EXPECT_EQ(c.CurrentWeapon, 9);
  fire_for(8);
  EXPECT_TRUE(names().empty());
  c.CurrentWeapon = 3;
  c.SwitchWeapon();
  EXPECT_EQ(c.CurrentWeapon, 0);
  c.SwitchWeapon();
  EXPECT_EQ(c.CurrentWeapon, 1);
}

TEST_F(WeaponLauncher1Test, MuzzlesFireInTurnAndTheFlashMovesToTheNextOne) {
  engine::GameObject& turret = scene.spawn("Turret");
  auto& gun = *turret.get_component<WeaponLauncher1>();
  engine::GameObject* a = turret.find_child("a");
  engine::GameObject* b = turret.find_child("b");
  std::vector<vec3> shots, shells;
  for (int i = 0; i < 80; ++i) {
    scene.frame();
    const size_t before = scene.made_from("Shot").size();
    gun.Shoot();
    if (scene.made_from("Shot").size() > before) {
      shots.push_back(scene.made_from("Shot").back()->position());
      shells.push_back(scene.made_from("Shell").back()->position());
      // The flash of this shot waits on the muzzle whose turn is next.
      EXPECT_EQ(scene.made_from("Flash").back()->parent(), shots.size() % 2 == 1 ? b : a);
    }
  }
  ASSERT_GE(shots.size(), 3u);
  EXPECT_TRUE(near(shots[0], vec3(0, 2, 0)));
  EXPECT_TRUE(near(shots[1], vec3(0, -2, 0)));
  EXPECT_TRUE(near(shots[2], vec3(0, 2, 0)));
  // Shells leave from ShellOuter at the muzzle index after the turn has passed on.
  EXPECT_TRUE(near(shells[0], vec3(5, 5, 0)));
  EXPECT_TRUE(near(shells[1], vec3(0, 2, 0)));
}

TEST_F(WeaponLauncher1Test, WithoutMuzzlesTheLauncherFiresFromItself) {
  fire_for(8);
  WeaponLauncher1& gun = launcher("main");
  EXPECT_EQ(gun.currentOuter, 0);
  ASSERT_EQ(scene.count("Shot"), 1);
  EXPECT_TRUE(near(scene.made_from("Shot")[0]->position(), vec3(1, 0, 0)));
}

TEST_F(WeaponLauncher1Test, ShotsFaceTheLauncherForwardAndCarryTheOwner) {
  WeaponLauncher1& gun = launcher("main");
  fire_for(8);
  ASSERT_EQ(scene.count("Shot"), 1);
  engine::GameObject& shot = *scene.made_from("Shot")[0];
  // Facing the launcher's forward (+z) with no spread turns local +x, the flight axis, to world +x.
  EXPECT_TRUE(near(shot.right(), vec3(1, 0, 0)));
  EXPECT_EQ(gun.Owner, ship().handle());
}

struct SoundCase {
  const char* name;
  std::vector<std::string> clips;
  bool laser;
  std::vector<std::string> heard;
};
void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.name; }

class GunSounds : public WeaponLauncher1Test, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(GunSounds, NeedTwoClips) {
  const SoundCase& c = GetParam();
  WeaponLauncher1& gun = launcher("main");
  gun.SoundGun.clear();
  for (const std::string& clip : c.clips) gun.SoundGun.emplace_back(clip);
  game::run_state.ship.islaser = c.laser;
  fire_for(8);
  std::vector<std::string> heard;
  for (const engine::SoundRef& s : scene.audio.played) {
    if (s.name() != "w_reloading") heard.push_back(s.name());
  }
  EXPECT_EQ(heard, c.heard);
}

INSTANTIATE_TEST_SUITE_P(Table, GunSounds,
                         ::testing::Values(SoundCase{"OneClipIsSilent", {"w_shot"}, false, {}},
                                           SoundCase{"Normal", {"w_shot", "w_laser"}, false, {"w_shot"}},
                                           SoundCase{"Laser", {"w_shot", "w_laser"}, true, {"w_laser"}}),
                         [](const ::testing::TestParamInfo<SoundCase>& p) { return std::string(p.param.name); });

TEST_F(WeaponLauncher1Test, EachShotSpinsTheBarrelWhichSlowsDown) {
  WeaponLauncher1& gun = launcher("main");
  engine::GameObject& barrel = scene.e.create_object("barrel", &ship());
  gun.TorqueObject = barrel.handle();
  gun.TorqueSpeedAxis = vec3(0, 0, 600);
  fire_for(8);
  EXPECT_NEAR(gun.torqueTemp.z, 600.0f * (1.0f - 1.0f / 60.0f), 0.5f);  // one frame of easing so far
  EXPECT_GT(barrel.local_euler_angles().z, 5.0f);
  scene.frames(600);
  EXPECT_LT(gun.torqueTemp.z, 1.0f);
}

// Lock-on: a launcher looking along +z at targets in front of it, a camera behind it.
class LockOnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.e.set_service(&gui);
    engine::GameObject& cam = scene.e.create_object("camera");
    cam.set_position(vec3(0, 0, -10));
    cam.add_component<engine::Camera>();
    engine::GameObject& holder = scene.e.create_object("launcher");
    gun = &holder.add_component<WeaponLauncher1>();
    gun->Seeker = true;
    gun->DistanceLock = 20.0f;
    gun->TargetLockOnTexture = engine::SpriteRef("w_lock_on");
    gun->TargetLockedTexture = engine::SpriteRef("w_locked");
  }
  engine::GameObject& enemy(const char* name, vec3 at) {
    engine::GameObject& o = scene.tagged("Enemy", at);
    o.set_name(name);
    return o;
  }
  std::vector<engine::GuiCommand> gui_pass() {
    gui.begin_pass(engine::Screen{}, nullptr);
    scene.e.run_gui_pass();
    gui.end_pass();
    return gui.commands();
  }

  testing_support::WeaponScene scene;
  engine::Gui gui;
  WeaponLauncher1* gun = nullptr;
};

TEST_F(LockOnTest, LocksTheNearestInTheConeOnlyAfterTimeToLock) {
  engine::GameObject& far_one = enemy("far", vec3(0, 0, 10));
  engine::GameObject& near_one = enemy("near", vec3(2, 1, 5));
  enemy("aside", vec3(6, 0, 1));    // outside the cone
  enemy("beyond", vec3(0, 0, 30));  // outside the range
  scene.frames(100);                // 1.65 s: still too soon after the start
  EXPECT_TRUE(gun->target.is_null());
  scene.frames(30);
  EXPECT_EQ(gun->target, near_one.handle());

  // Both leave the range: unlocked at once, and no new lock for TimeToLock seconds after that.
  near_one.set_position(vec3(0, 0, 25));
  far_one.set_position(vec3(0, 0, 25));
  scene.frame();
  EXPECT_TRUE(gun->target.is_null());
  EXPECT_NEAR(gun->timetolockcount, scene.now(), 1e-9);
  far_one.set_position(vec3(0, 0, 10));
  scene.frames(100);
  EXPECT_TRUE(gun->target.is_null());
  scene.frames(30);
  EXPECT_EQ(gun->target, far_one.handle());
}

TEST_F(LockOnTest, MarkersSitOnTheProjectedPointWithTheDistanceLabel) {
  enemy("near", vec3(2, 1, 5));
  enemy("far", vec3(0, 0, 10));
  scene.frames(130);
  const std::vector<engine::GuiCommand> c = gui_pass();
  // Locked marker, its label, then a candidate marker for each object in the cone.
  ASSERT_EQ(c.size(), 4u);
  const float x = (2.0f / (10.0f * 1280.0f / 720.0f) * 0.5f + 0.5f) * 1280.0f;
  const float top = 720.0f - (1.0f / 10.0f * 0.5f + 0.5f) * 720.0f;
  EXPECT_EQ(c[0].kind, engine::GuiCommand::Kind::texture);
  EXPECT_EQ(c[0].texture.name(), "w_locked");
  EXPECT_NEAR(c[0].rect.x, x, 1e-3);
  EXPECT_NEAR(c[0].rect.y, top, 1e-3);
  EXPECT_EQ(c[1].kind, engine::GuiCommand::Kind::label);
  EXPECT_EQ(c[1].text, "near 5m.");  // |(2, 1, 5)| = 5.48, rounded down
  EXPECT_NEAR(c[1].rect.x, x + 40.0f, 1e-3);
  EXPECT_NEAR(c[1].rect.y, top, 1e-3);
  EXPECT_EQ(c[1].rect.width, 200.0f);
  EXPECT_EQ(c[1].rect.height, 30.0f);
  EXPECT_EQ(c[2].texture.name(), "w_lock_on");
  EXPECT_EQ(c[3].texture.name(), "w_lock_on");

  gun->ShowHUD = false;
  EXPECT_TRUE(gui_pass().empty());
}

}  // namespace
}  // namespace game
