#pragma once
// The missile: a 45-degree dive (or climb) that turns to a vertical drop after change_t seconds,
// and on the ground either explodes or, in the first variant, follows the surface.

#include "game/weapons/weapon_base.h"

namespace game {

class Damage;

class MoverBulletMissle : public WeaponBase {
 public:
  float Lifetime = 1.0f;
  float Speed = 80.0f;          // on each moving axis; no acceleration
  engine::ObjectHandle missle;  // the visible body, tilted when the course changes
  float change_t = 10.0f;       // seconds of diagonal flight
  double change_buf = 0.0;      // when it started
  bool go_up = false;
  bool change_flg = false;      // the course has changed
  engine::Ref<Damage> dmage;

  static void describe(engine::Describe<MoverBulletMissle>& d);
  void start() override;
  void fixed_update() override;
  void on_trigger_begin(const engine::Contact& contact) override;

 protected:
  void bind_own_parts() override;

 private:
  void tilt_body(float degrees);
  engine::PartRef missle_part_;
};

}  // namespace game
