#pragma once
// What the straight-flying player movers share: a lifetime, a speed that grows by SpeedMult up to
// SpeedMax, and a move per physics step along the projectile's own axes (+x is the flight
// direction, +y up the screen). A projectile without a rigid body stands still but still expires.

#include "game/weapons/weapon_base.h"

namespace game {

class BulletMover : public WeaponBase {
 public:
  float Lifetime = 1.0f;
  float Speed = 80.0f;
  float SpeedMax = 80.0f;
  float SpeedMult = 1.0f;

  template <class T>
  static void describe_mover(engine::Describe<T>& d) {
    describe_weapon_base(d);
    d.field("Lifetime", &BulletMover::Lifetime)
        .field("Speed", &BulletMover::Speed)
        .field("SpeedMax", &BulletMover::SpeedMax)
        .field("SpeedMult", &BulletMover::SpeedMult);
  }
  void start() override;

 protected:
  // Moves by `axes` × Speed × step in its own frame, then accelerates.
  void advance(const engine::vec3& axes);
};

class MoverBullet1 : public BulletMover {
 public:
  static void describe(engine::Describe<MoverBullet1>& d) { describe_mover(d); }
  void fixed_update() override;
};

// The double shot: its direction is the menu's double-shot variant.
class MoverBulletDouble : public BulletMover {
 public:
  static void describe(engine::Describe<MoverBulletDouble>& d) { describe_mover(d); }
  void fixed_update() override;
};

// A laser bolt that grows for its first 24 steps as it flies.
class MoverLaser2 : public BulletMover {
 public:
  float s_cnt = 0.0f;
  float scale = 0.01f;  // growth per step on each axis

  MoverLaser2() {
    Lifetime = 1.5f;
    Speed = 40.0f;
    SpeedMax = 40.0f;
  }
  static void describe(engine::Describe<MoverLaser2>& d) {
    describe_mover(d);
    d.field("scale", &MoverLaser2::scale);
  }
  void start() override;
  void fixed_update() override;
};

}  // namespace game
