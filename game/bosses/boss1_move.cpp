#include "game/bosses/boss1_move.h"

namespace game {

namespace {
// One pass (steps 2..16) takes 46.9 s; its tilts cancel out and it moves the boss by (-1.4, +0.3).
constexpr BossStep kSteps[] = {
    {},
    {{-2, 0}, 0, 2, 7.0},  // entering: from x 25 to about x 11
    {{0, 0}, -14, 3, 1.4},
    {{-7, 3}, 0, 4, 2.6},
    {{0, 0}, 14, 5, 2.8},
    {{0, -3}, 0, 6, 3.5},
    {{0, 0}, -14, 7, 1.4},
    {{7, 0}, 0, 8, 2.4},
    {{0, 0}, 0, 9, 10.0},
    {{-7, 0}, 0, 10, 3.0},
    {{0, 0}, -14, 11, 1.4},
    {{7, 3}, 0, 12, 3.0},
    {{0, 0}, 0, 13, 4.0},
    {{0, 0}, 14, 14, 1.4},
    {{0, 0}, 0, 15, 8.0},
    {{0, -3}, 0, 16, 2.0},
    {{0, 0}, 0, 2, 12.0},  // the rest before the second pass
};
}  // namespace

Boss1Move::Boss1Move() : BossMove(kSteps) {}

void Boss1Move::describe(engine::Describe<Boss1Move>& d) {
  d.field("craft", &Boss1Move::craft);
  describe_steps(d, 2, 16);
}

void Boss1Move::start() { start_steps(); }

void Boss1Move::update() { apply_step(time().delta(), &craft); }

bool Boss1Move::entered_step(int step) {
  if (step == 2) ++repeat_t;
  // Two passes, then the boss stays in its last step.
  return step != 16 || repeat_t <= 2;
}

}  // namespace game
