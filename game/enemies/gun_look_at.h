#pragma once
// Parts that turn toward the ship: a gun barrel that points its down axis at the ship, and (in
// cactus_look_at.h) a cactus that points its up axis at it. Both turn the object they sit on, a
// whole template or one of its parts, and ease toward the aim rather than snapping to it.

#include "game/enemies/enemy_behaviour.h"

namespace game {

// Eases `o` toward θ = atan2(d.x, d.y) degrees about the back axis (0, 0, -1) by `factor`: θ turns
// the object's +y onto the direction d, so d straight to the right (θ 90) turns +y toward +x.
void ease_toward_aim(engine::GameObject& o, engine::vec2 d, float factor);

class Gun_LookAt : public EnemyBehaviour {
 public:
  void update() override;
};

}  // namespace game
