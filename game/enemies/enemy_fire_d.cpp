/*
 * Drifts a fire serpent at a constant velocity read from a table, while a timer that re-arms
 * itself flips the direction in which body and tail turn.
 */
#include "game/enemies/enemy_fire_d.h"

namespace game {

namespace {
constexpr double kSway = 1.5;  // seconds each way
// Drift in units per second, by move_style 1..6.
constexpr engine::vec2 kDrift[] = {{0.8f, 0.8f},  {-0.8f, 0.8f}, {0.8f, 0.0f},
                                   {-1.6f, 0.0f}, {0.8f, -0.8f}, {-0.8f, -0.8f}};
}  // namespace

void EnemyFireD::describe(engine::Describe<EnemyFireD>& d) {
  d.field("Head", &EnemyFireD::Head)
      .field("Body1", &EnemyFireD::Body1)
      .field("Trail", &EnemyFireD::Trail)
      .field("move_style", &EnemyFireD::move_style);
  d.method("Move_Tailer", &EnemyFireD::Move_Tailer);
}

void EnemyFireD::start() {
  remove_after(Lifetime);
  schedule("Move_Tailer", kSway);
}

void EnemyFireD::update() {
  if (move_style >= 1 && move_style <= 6) {
    // Style 4 reads index 3, a drift of 1.6 to the left.
    const engine::vec2 v = kDrift[move_style - 1];
    move_by(v.x, v.y);
  }
  // tailer_up starts false, so the first swing is -5 degrees per second for 1.5 s, or -7.5
  // degrees, and the next undoes it.
  const float r = tailer_up ? body_rotation : -body_rotation;
  spin(Body1, r);
  spin(Trail, r);
}

void EnemyFireD::Move_Tailer() {
  tailer_up = !tailer_up;
  schedule("Move_Tailer", kSway);
}

}  // namespace game
