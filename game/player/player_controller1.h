#pragma once
// The player's ship. Its class-level fields are the power-up and weapon state shared with the
// menu, the weapons and the in-game controller.

#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"

namespace game {

class PlayerController1 : public engine::Behaviour {
 public:
  inline static int bounce_cnt = 0;     // power-up bar position: 0 none, 1..6 the slot lit
  inline static int magicb_cnt = 0;     // options held, 0..4
  inline static int speed_cnt = 0;      // speed-ups taken
  inline static int is_auto_shoot = 0;  // 1: fire without the button
  inline static bool isdouble = false;
  inline static bool islaser = false;
  inline static bool ismissile = false;
  inline static int double_type = 1;   // 1..4, chosen in the menu
  inline static int laser_type = 1;    // 1..4, chosen in the menu
  inline static int missile_type = 1;  // set to 3 when the ship initialises

  static void describe(engine::Describe<PlayerController1>&) {}
};

}  // namespace game
