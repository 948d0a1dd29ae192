#pragma once
// The player's launcher, on the ship and on every option: the fire-rate gate and ammunition,
// muzzles used in turn, the muzzle flash, ejected shells, the sound, the spin of a rotating barrel,
// and the lock-on search with its markers in the GUI pass.

#include <string>
#include <vector>

#include "engine/render/ui.h"
#include "game/weapons/launcher_base.h"

namespace game {

class WeaponLauncher1 : public LauncherBase {
 public:
  std::string WeaponName;
  engine::SpriteRef Icon;
  std::vector<engine::ObjectHandle> MissileOuter;  // muzzles in turn; empty: the launcher itself
  bool isMissile = false;                          // fires the missile variant of missile_type
  engine::TemplateRef Laser1, Laser2, Laser3, Laser4;
  engine::TemplateRef Missile1, Missile2, Missile3, Missile4;
  bool ShowHUD = true;
  engine::SpriteRef TargetLockOnTexture;  // a candidate
  engine::SpriteRef TargetLockedTexture;  // the locked target
  bool Seeker = false;
  engine::TemplateRef Shell;
  float ShellLifeTime = 4.0f;
  std::vector<engine::ObjectHandle> ShellOuter;  // indexed like MissileOuter
  int ShellOutForce = 300;
  engine::TemplateRef Muzzle;
  float MuzzleLifeTime = 2.0f;
  int currentOuter = 0;

  static void describe(engine::Describe<WeaponLauncher1>& d);
  void start() override;
  void update() override;
  void on_gui() override;

  void Shoot();

 protected:
  void bind_own_parts() override;

 private:
  void seek();
  void keep_lock();
  // Unit vector from the launcher to `o` (zero when they coincide) and the distance.
  engine::vec3 direction_to(const engine::GameObject& o, float& distance) const;
  void draw_marker(const engine::GameObject& o, bool locked);

  std::vector<engine::PartRef> missile_outer_parts_;
  std::vector<engine::PartRef> shell_outer_parts_;
  std::vector<engine::Tag> target_tags_;
  std::vector<engine::GameObject*> found_;
};

}  // namespace game
