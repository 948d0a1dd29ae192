#pragma once
// The main menu's behaviour. Its class-level fields carry the menu's choices into play and live for
// the whole run of the program.

#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"

namespace game {

class MenuStart : public engine::Behaviour {
 public:
  inline static int is_music_on = 1;  // 1: the zones play music
  inline static int which_zone = 1;   // the zone the next game-scene load plays, 1..7
  inline static int play_zone = 1;    // highest zone that may be started, 1..8 (8: all open)

  static void describe(engine::Describe<MenuStart>&) {}
};

}  // namespace game
