#pragma once
// The column: it rises for five seconds, then sinks and rises by turns, five seconds each; some
// columns also roll about their own x axis as they go.

#include "game/enemies/enemy_behaviour.h"

namespace game {

class EnemyMoveCloume : public EnemyBehaviour {
 public:
  bool rorate_self = false;

  static void describe(engine::Describe<EnemyMoveCloume>& d);
  void start() override;
  void update() override;

  void Move_Change_Pro();

 private:
  bool move_change_flg = true;
  engine::quat start_rotation_{1, 0, 0, 0};
};

}  // namespace game
