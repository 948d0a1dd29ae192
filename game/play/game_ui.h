#pragma once
// The in-game controller: lives, deaths, boss defeats, pause and the dialogs.

#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"

namespace game {

class GameUI : public engine::Behaviour {
 public:
  inline static bool scense_stop = false;  // the scrolling ground stands still
  inline static bool no_exit = false;      // pause requests are ignored (just after a death)

  static void describe(engine::Describe<GameUI>&) {}
  void Boss_Dead(int zone);
};

}  // namespace game
