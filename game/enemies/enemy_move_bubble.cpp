#include "game/enemies/enemy_move_bubble.h"

namespace game {

void EnemyMoveBubble::describe(engine::Describe<EnemyMoveBubble>& d) {
  d.field("big_bubble", &EnemyMoveBubble::big_bubble)
      .field("SubE1_Obj", &EnemyMoveBubble::SubE1_Obj)
      .field("y_stop", &EnemyMoveBubble::y_stop)
      .field("ny_stop", &EnemyMoveBubble::ny_stop)
      .field("craft", &EnemyMoveBubble::craft);
  d.method("ChangeTurn", &EnemyMoveBubble::ChangeTurn)
      .method("Change_Egg_Scale", &EnemyMoveBubble::Change_Egg_Scale)
      .method("Destroy_Self", &EnemyMoveBubble::Destroy_Self);
}

void EnemyMoveBubble::start() {
  // The lifetime removal takes the pending burst with it: a bubble that has not burst by then
  // leaves without its enemy.
  remove_after(Lifetime);
  trun_left = false;
  limit_scale = random().range_float(1.5f, 3.0f);
  schedule_repeating("ChangeTurn", 2.0, 2.0);
  if (big_bubble) schedule("Change_Egg_Scale", 3.0);
}

void EnemyMoveBubble::update() {
  if (big_bubble) {
    spin(craft, trun_left ? -20.0f : 20.0f);
    move_by(-1.0f, 2.0f);
  } else {
    move_by(-2.0f, 0.0f);
  }
}

void EnemyMoveBubble::ChangeTurn() { trun_left = !trun_left; }

void EnemyMoveBubble::Change_Egg_Scale() {
  engine::GameObject* shell = craft.get(engine());
  if (!shell) {
    // Nothing to swell: burst as a full-grown bubble would.
    schedule("Destroy_Self", 1.5);
    return;
  }
  shell->set_local_scale(shell->local_scale() + engine::vec3(0.05f));
  if (shell->local_scale().x < limit_scale) {
    schedule("Change_Egg_Scale", 0.2);
  } else {
    schedule("Destroy_Self", 1.5);
  }
}

void EnemyMoveBubble::Destroy_Self() {
  // Gone already (a removal zone in this frame): it releases nothing.
  if (object().destroy_pending()) return;
  const engine::vec3 at = object().position();
  remove_self();
  release(SubE1_Obj, at);
}

}  // namespace game
