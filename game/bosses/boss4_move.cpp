/*
 * Drives a boss along two timelines that begin together in start(). The step table moves it, while
 * a repeating timer shrinks the ice part until the body part is shown instead and step 3 is
 * scheduled. Each update applies the step, keeps the height in range and, while shooting is on,
 * fires one weapon slot from the current phase's range.
 */
#include "game/bosses/boss4_move.h"

#include <algorithm>

namespace game {

namespace {
// Step 2 has no successor of its own: step 3 follows 2.6 s after the shell is shed. Steps 12..20
// repeat for ever (46 s each).
constexpr BossStep kSteps[] = {
    {},
    {{-2, 0}, 0, 2, 6.0},
    {{0, 0}, 0, 0, 0.0},
    {{-2, 2}, 0, 4, 2.6},
    {{0, 0}, 0, 5, 5.8},
    {{0, -2}, 0, 6, 3.5},
    {{2, 2}, 0, 7, 3.4},
    {{-2, 2}, 0, 8, 2.4},
    {{0, -2}, 0, 9, 8.0},
    {{2, 2}, 0, 10, 5.0},
    {{-2, 2}, 0, 11, 4.0},
    {{-2, -2}, 0, 12, 2.0},
    {{0, 0}, 0, 13, 8.0},
    {{0, -2}, 0, 14, 2.5},
    {{0, 0}, 0, 15, 8.0},
    {{0, 2}, 0, 16, 2.5},
    {{-3, 0}, 0, 17, 5.0},
    {{3, 2}, 0, 18, 5.0},
    {{-3, -2}, 0, 19, 5.0},
    {{3, 0}, 0, 20, 5.0},
    {{0, -1}, 0, 12, 5.0},
};
}  // namespace

Boss4Move::Boss4Move() : BossMove(kSteps) {}

void Boss4Move::describe(engine::Describe<Boss4Move>& d) {
  d.field("Ice_Trans", &Boss4Move::Ice_Trans)
      .field("Boady_Trans", &Boss4Move::Boady_Trans)
      .field("y_lowest", &Boss4Move::y_lowest)
      .field("y_highest", &Boss4Move::y_highest);
  describe_steps(d, 2, 20);
  d.method("Change_Ice_Scale", &Boss4Move::Change_Ice_Scale);
}

void Boss4Move::start() {
  take_weapon();
  weapon_type = 0;
  is_start_shoot = true;
  start_steps();
  schedule("Change_Ice_Scale", 1.0);
}

void Boss4Move::update() {
  apply_step(time().delta());
  engine::GameObject& self = game_object();
  const engine::vec3 at = self.position();
  // Clamped after the step has moved the boss; std::clamp needs y_lowest to be no greater than
  // y_highest.
  const float y = std::clamp(at.y, y_lowest, y_highest);
  if (y != at.y) self.set_position({at.x, y, at.z});
  if (!is_start_shoot) return;
  // One slot asked per frame, in turn; the launchers' own gates pace the shots.
  fire(weapon_type);
  ++weapon_type;
  // In style 1 the slots run 0 to 3 and wrap; afterwards they run 4 to 12 and return to 4.
  if (e_style == 1) {
    if (weapon_type > 3) weapon_type = 0;
  } else if (weapon_type > 12) {
    weapon_type = 4;
  }
}

bool Boss4Move::entered_step(int step) {
  if (step == 2) is_start_shoot = true;
  return true;
}

// Takes 0.5 off the x scale per call, every 0.1 s while x stays above 90: from 100, the twentieth
// call ends it. With no ice object the change happens at once.
void Boss4Move::Change_Ice_Scale() {
  engine::GameObject* ice = Ice_Trans.get(engine());
  if (ice) {
    ice->set_local_scale(ice->local_scale() - engine::vec3(0.5f, 0.1f, 0.5f));
    if (ice->local_scale().x > 90.0f) {
      schedule("Change_Ice_Scale", 0.1);
      return;
    }
  }
  is_start_shoot = false;
  show_part(Ice_Trans, false);
  weapon_type = 4;
  e_style = 2;
  show_part(Boady_Trans, true);
  is_start_shoot = true;
  schedule(step_setter(3), 2.6);
}

}  // namespace game
