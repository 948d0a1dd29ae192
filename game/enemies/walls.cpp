/*
 * Moves walls and spins parts with a few fixed rules run each frame.
 */
#include "game/enemies/walls.h"

namespace game {

// In 60 s at 1.4 units a second the wall covers about 84 units.
void WallMove::start() { remove_after(Lifetime); }

void WallMove::update() { move_by(-Speed, 0.0f); }

void WallUpDn::describe(engine::Describe<WallUpDn>& d) {
  d.field("Speed", &WallUpDn::Speed)
      .field("reverse_flg", &WallUpDn::reverse_flg)
      .field("start_x", &WallUpDn::start_x)
      .field("stop_py", &WallUpDn::stop_py)
      .field("stop_ny", &WallUpDn::stop_ny);
}

void WallUpDn::update() {
  if (!is_start_move) {
    // With no ship there is nothing to wait for: it stays put rather than measure from the origin.
    if (find_player() && glm::distance(object().position(), playerPosition) < static_cast<float>(start_x))
      is_start_move = true;
    // The waking frame does not move it, and the flag is never cleared, so it keeps sliding if the
    // ship leaves.
    return;
  }
  const float y = object().position().y;
  if (reverse_flg) {
    // Tested before the step, so it may stop slightly past the limit.
    if (y > static_cast<float>(stop_ny)) move_by(0.0f, -Speed);
  } else if (y < static_cast<float>(stop_py)) {
    move_by(0.0f, Speed);
  }
}

void ObjRotate::describe(engine::Describe<ObjRotate>& d) {
  d.field("Obj", &ObjRotate::Obj).field("speed_rotation", &ObjRotate::speed_rotation);
}

void ObjRotate::update() { spin(Obj, speed_rotation); }

}  // namespace game
