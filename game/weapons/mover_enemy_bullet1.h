#pragma once
// An aimed enemy shot: it flies straight at where the ship was when it started (the world origin
// when there is no ship) and never homes.

#include <vector>

#include "game/weapons/weapon_base.h"

namespace game {

class MoverEnemyBullet1 : public WeaponBase {
 public:
  float bLifetime = 8.0f;
  float bulletspeed = 4.0f;

  static void describe(engine::Describe<MoverEnemyBullet1>& d) {
    describe_weapon_base(d);
    d.field("bLifetime", &MoverEnemyBullet1::bLifetime).field("bulletspeed", &MoverEnemyBullet1::bulletspeed);
  }
  void start() override;
  void fixed_update() override;

  const engine::vec3& aim_point() const { return playerPosition; }
  const engine::vec3& flight_direction() const { return direction; }

 private:
  engine::ObjectHandle playerTransform;
  engine::vec3 playerPosition{0.0f};
  engine::vec3 direction{0.0f};
};

}  // namespace game
