#include "game/enemies/enemy_move_shell.h"

#include <algorithm>

namespace game {

namespace {
// The lid is open once its x angle is down to this.
constexpr float kOpenAngle = 271.0f;
// Read back as Euler angles, an x angle below 270 folds to above it (with y and z flipped), so a
// lid turned past 270 in one long step would look closed again and swing on through. A step never
// takes it below this, a little clear of the fold itself, where the angles read back unsteadily.
constexpr float kLowest = 270.5f;
}  // namespace

void EnemyMoveShell::describe(engine::Describe<EnemyMoveShell>& d) {
  d.field("Shell2", &EnemyMoveShell::Shell2).field("SubE1_Obj", &EnemyMoveShell::SubE1_Obj);
  d.method("Open_Shell", &EnemyMoveShell::Open_Shell).method("Destroy_Self", &EnemyMoveShell::Destroy_Self);
}

void EnemyMoveShell::start() {
  start_burn = false;
  start_change = false;
  already_fight = false;
}

void EnemyMoveShell::update() {
  if (start_burn) {
    if (!start_change) {
      start_change = true;
      schedule("Open_Shell", 0.02);
    }
    return;
  }
  if (player_distance() < 17.0f) start_burn = true;
}

void EnemyMoveShell::Open_Shell() {
  engine::GameObject* lid = Shell2.get(engine());
  const float x = lid ? lid->local_euler_angles().x : 0.0f;
  if (x > kOpenAngle) {
    // One step of 60 degrees a second, never past the fold, however long the frame was.
    const float step = std::min(60.0f * dt(), x - kLowest);
    lid->rotate(engine::vec3(1, 0, 0), -step, engine::Space::self);
    schedule("Open_Shell", 0.03);
    return;
  }
  if (already_fight) return;
  release(SubE1_Obj, object().position());
  schedule("Destroy_Self", 22.0);
  already_fight = true;
}

void EnemyMoveShell::Destroy_Self() { remove_self(); }

}  // namespace game
