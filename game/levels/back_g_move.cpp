#include "game/levels/back_g_move.h"

#include "engine/core/engine.h"
#include "game/state/run_state.h"
#include "game/state/tags.h"

namespace game {


void BackGMove::describe(engine::Describe<BackGMove>& d) {
  d.field("never_stop", &BackGMove::never_stop)
      .field("Speed", &BackGMove::Speed)
      .field("reverse_flg", &BackGMove::reverse_flg)
      .field("is_rotation", &BackGMove::is_rotation)
      .field("speed_rotation", &BackGMove::speed_rotation)
      .field("RoObj", &BackGMove::RoObj)
      .field("is_falldown", &BackGMove::is_falldown);
}

void BackGMove::start() {
  if (RoObj.object) spinning_part = RoObj.object->handle();
}

void BackGMove::update() {
  engine::GameObject& self = game_object();
  const float dt = time().delta();
  // Scroll, spin and fall are independent: a halted piece still spins and may still fall.
  if (never_stop || !run_state.ui.scense_stop) self.translate({(reverse_flg ? Speed : -Speed) * dt, 0, 0});
  if (is_rotation) {
    if (engine::GameObject* part = engine().get(spinning_part))
      part->rotate(engine::vec3(1, 0, 0), speed_rotation * dt);
  }
  if (!is_falldown) return;
  if (is_start_falldown) {
    self.translate({0, -kFallSpeed * dt, 0});
    return;
  }
  // Only a piece still waiting to fall looks for the ship; with none the distance is from the origin.
  engine::Engine& e = engine();
  if (engine::GameObject* player = e.find_with_tag(GameTags::get().Player)) {
    playerTransform = player->handle();
    playerPosition = player->position();
  } else {
    playerPosition = engine::vec3(0.0f);
  }
  if (glm::distance(self.position(), playerPosition) < kFallRange) is_start_falldown = true;
}

void BackGMove::touched(const engine::Contact& c) {
  // A piece that has not begun to fall ignores the scenery it brushes; a falling one stops for good.
  if (is_falldown && is_start_falldown && c.other_tag == GameTags::get().Scene) {
    is_falldown = false;
    is_start_falldown = false;
  }
}

void BackGMove::left(const engine::Contact& c) {
  if (c.other_tag == DeadTag) engine().destroy(game_object());
}

}  // namespace game
