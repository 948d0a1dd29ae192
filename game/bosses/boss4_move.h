#pragma once
// Zone 4's boss: it arrives encased in ice, firing four weapons in turn while the shell shrinks;
// then it sheds the shell, shows its body and fires nine other weapons in turn while it flies a
// long step machine.

#include "game/bosses/boss_move.h"

namespace game {

class Boss4Move : public BossMove {
 public:
  BossPart Ice_Trans;    // the ice shell
  BossPart Boady_Trans;  // the body shown once the shell is gone
  bool is_start_shoot = false;
  int weapon_type = 0;  // next slot to fire
  int e_style = 1;      // 1: slots 0..3 (in the ice), otherwise slots 4..12

  Boss4Move();
  static void describe(engine::Describe<Boss4Move>& d);
  void start() override;
  void update() override;

  void Change_Ice_Scale();

 protected:
  bool entered_step(int step) override;
};

}  // namespace game
