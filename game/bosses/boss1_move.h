#pragma once
// Zone 1's boss: it enters from the right, then flies two passes of sweeps and tilts of its craft
// with a long rest between them, and after the second pass hangs where it is until destroyed. It
// fires nothing itself.

#include "game/bosses/boss_move.h"

namespace game {

class Boss1Move : public BossMove {
 public:
  BossPart craft;    // the tilting part
  int repeat_t = 1;  // passes begun, plus one

  Boss1Move();
  static void describe(engine::Describe<Boss1Move>& d);
  void start() override;
  void update() override;

 protected:
  bool entered_step(int step) override;
};

}  // namespace game
