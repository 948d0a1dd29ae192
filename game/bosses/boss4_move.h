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
  // The band of heights its middle keeps to. Its steps 12..20 repeat for ever and each round ends
  // 5 units lower than it began, so a long fight would walk it out through the removal zone below
  // the view, where it would vanish without dying and its zone could never end; the template sets
  // the band its fight keeps to (none by default).
  float y_lowest = -1e9f, y_highest = 1e9f;

  Boss4Move();
  static void describe(engine::Describe<Boss4Move>& d);
  void start() override;
  void update() override;

  void Change_Ice_Scale();

 protected:
  bool entered_step(int step) override;
};

}  // namespace game
