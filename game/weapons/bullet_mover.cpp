/*
 * Flies the player's straight shots. Starting one books its removal after Lifetime, and in each
 * physics step the subclass picks a direction and hands it to advance.
 */
#include "game/weapons/bullet_mover.h"

#include "game/state/run_state.h"

namespace game {

void BulletMover::start() {
  bind_parts();
  engine().destroy(object(), Lifetime);
}

void BulletMover::advance(const engine::vec3& axes) {
  const float step = time().delta();
  object().translate(axes * (Speed * step), engine::Space::self);
  // Tested before the raise, so the last raise can pass SpeedMax by a fraction of SpeedMult ×
  // step.
  if (Speed < SpeedMax) Speed += SpeedMult * step;
}

void MoverBullet1::fixed_update() {
  if (!object().rigid_body()) return;
  advance({1, 0, 0});
}

void MoverBulletDouble::fixed_update() {
  if (!object().rigid_body()) return;
  engine::vec3 axes{0.0f};
  switch (run_state.ship.double_type) {
    // The axes are not normalised: at Speed 80 a diagonal asks for about 113 units per second.
    case 1: axes = {1, 1, 0}; break;   // forwards and up at 45 degrees
    case 2: axes = {-1, 0, 0}; break;  // backwards
    case 3: axes = {0, 1, 0}; break;   // straight up
    case 4: axes = {-1, 1, 0}; break;  // backwards and up
    default: break;
  }
  advance(axes);
}

void MoverLaser2::start() {
  BulletMover::start();
  s_cnt = 1.0f;
}

void MoverLaser2::fixed_update() {
  if (!object().rigid_body()) return;
  // Counting from 1 in steps of 0.3 passes 8 after 24 steps, adding 0.24 per axis at the default
  // scale.
  if (s_cnt < 8.0f) {
    object().set_local_scale(object().local_scale() + engine::vec3(scale));
    s_cnt += 0.3f;
  }
  advance({1, 0, 0});
}

}  // namespace game
