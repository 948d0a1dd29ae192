// The enemies' weapon selector and launcher: which entry fires, the gate, ammunition and reload,
// the play plane, and the random gun sound.

#include "game/weapons/weapon_controller_enemy.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/weapons/damage.h"
#include "game/weapons/mover_enemy_bullet1.h"
#include "helpers/math_asserts.h"
#include "weapon_scene.h"

namespace game {
namespace {

using engine::vec3;

// Asks a gunship's weapon selector to fire once per frame and records which template was spawned
// and when. A request goes from the selector to the launcher on the named part, which lets it
// through only when its time gate is open and it has ammunition. The front launcher never runs
// out, the back one holds three rounds and reloads, and the empty middle entry stands for a slot
// without a weapon.
constexpr const char* kGunship = R"(
[Pellet]
[Pellet.Damage]
is_enemy = true
[Orb]

[Gunship]
tag = "Enemy"
position = [0, 0, 0]
[Gunship.WeaponControllerEnemy]
WeaponLists = ["front", "", "back"]
[Gunship.parts.front]
position = [-1, 0, 4]
[Gunship.parts.front.WeaponLauncherEnemy]
NormalGun = "Pellet"
InfinityAmmo = true
is_force_z_zero = true
SoundGun = ["w_pew1", "w_pew2"]
[Gunship.parts.back]
position = [1, 0, 0]
[Gunship.parts.back.WeaponLauncherEnemy]
NormalGun = "Orb"
Ammo = 3
AmmoMax = 3
ReloadTime = 0.5
)";

class EnemyWeaponsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.load(kGunship);
    gunship = &scene.spawn("Gunship");
    // Hooked up after the gunship is spawned, so the list holds shots only.
    scene.e.on_spawn = [this](const engine::GameObject&, const engine::Template& t) { spawns.emplace_back(t.name, scene.now()); };
    scene.frame();
  }
  WeaponControllerEnemy& guns() { return *gunship->get_component<WeaponControllerEnemy>(); }
  // Neither lookup is checked, so the name must be that of a part with a launcher.
  WeaponLauncherEnemy& launcher(const char* part) {
    return *gunship->find_child(part)->get_component<WeaponLauncherEnemy>();
  }
  // Calls f after each frame and adds one frame at the end, so that a request from the last call
  // is still carried out.
  template <class F>
  void each_frame(int frames, F&& f, double dt = testing_support::kStep) {
    for (int i = 0; i < frames; ++i) {
      scene.e.frame(dt);
      f();
    }
    scene.e.frame(dt);
  }
  std::vector<double> times_of(const std::string& templ) const {
    std::vector<double> out;
    for (const auto& [name, t] : spawns) {
      if (name == templ) out.push_back(t);
    }
    return out;
  }

  testing_support::WeaponScene scene;
  engine::GameObject* gunship = nullptr;
  std::vector<std::pair<std::string, double>> spawns;
};

// With an index the call selects that entry and fires it. Without one it checks that the current
// entry is usable, but then fires entry 0.
TEST_F(EnemyWeaponsTest, LaunchWeaponFiresEntryZeroAfterTheCurrentEntryIsChecked) {
  scene.frames(10);  // past the first gate
  guns().LaunchWeapon(2);
  EXPECT_EQ(guns().CurrentWeapon, 2);
  each_frame(5, [&] { guns().LaunchWeapon(); });
  EXPECT_EQ(times_of("Pellet").size(), 1u);  // entry 0, though the current weapon is 2
  EXPECT_EQ(times_of("Orb").size(), 1u);     // the one LaunchWeapon(2) fired

  spawns.clear();
  guns().CurrentWeapon = 1;  // an empty entry: nothing fires though entry 0 exists
  each_frame(30, [&] { guns().LaunchWeapon(); });
  guns().LaunchWeapon(7);  // outside the list
  scene.frame();
  EXPECT_TRUE(spawns.empty());
}

// After the shot at 0.12 the gate opens at 0.32, and the next 0.03 s frame is 0.33. The fifth shot
// would come at 0.96, after the run ends at 0.93, hence four.
TEST_F(EnemyWeaponsTest, FiresOnTheFirstFrameLaterThanTwoPeriodsAfterEachShot) {
  each_frame(30, [&] { guns().LaunchWeapon(); }, 0.03);
  const std::vector<double> t = times_of("Pellet");
  ASSERT_EQ(t.size(), 4u);
  // From the start the gate opens after 0.1 s, then 0.2 s after each shot, on 0.03 s frames.
  EXPECT_NEAR(t[0], 0.12, 1e-9);
  EXPECT_NEAR(t[1], 0.33, 1e-9);
  EXPECT_NEAR(t[2], 0.54, 1e-9);
  EXPECT_NEAR(t[3], 0.75, 1e-9);
}

TEST_F(EnemyWeaponsTest, FiniteLauncherEmptiesThenPausesForItsReload) {
  each_frame(120, [&] { guns().LaunchWeapon(2); });
  const std::vector<double> t = times_of("Orb");
  ASSERT_GE(t.size(), 4u);
  EXPECT_LT(t[2] - t[1], 0.25);
  EXPECT_GE(t[3] - t[2], 0.5);  // the reload ran out first
  // Holds while just one reload has finished: with 5 shots, two came from the refilled three,
  // which leaves 1.
  EXPECT_EQ(launcher("back").Ammo, 3 - (static_cast<int>(t.size()) - 3));
}

// Ten frames are shorter than the gap to a second shot, so there is one pellet and one sound. The
// launcher sits at z = 4, which is_force_z_zero flattens to 0, and the owner is the gunship, not
// the part that fired.
TEST_F(EnemyWeaponsTest, ShotsStartOnThePlayPlaneWithTheOwnerAndOneOfTheGunSounds) {
  each_frame(10, [&] { guns().LaunchWeapon(); });
  ASSERT_EQ(scene.count("Pellet"), 1);
  engine::GameObject& pellet = *scene.made_from("Pellet")[0];
  EXPECT_TRUE(testing_support::near(pellet.position(), vec3(-1, 0, 0)));
  EXPECT_EQ(pellet.get_component<Damage>()->Owner, gunship->handle());
  ASSERT_EQ(scene.audio.played.size(), 1u);
  const std::string heard = scene.audio.played[0].name();
  EXPECT_TRUE(heard == "w_pew1" || heard == "w_pew2") << heard;
}

}  // namespace
}  // namespace game
