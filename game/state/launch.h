#pragma once
// How this run was started: the command line's shortcuts into play and its test aids. The program
// puts one on the engine as a service before the first scene is built; a behaviour that finds none
// runs as a plain start from the menu would.

namespace engine {
class KeyStore;
}

namespace game {

struct Launch {
  enum class Pilot { player, idle, autopilot };

  int zone = 0;                   // 1..7: the game scene at that zone, skipping the menu; 0: the menu
  int phase = 1;                  // the zone begins at this phase, 1..4; earlier phases are skipped
  Pilot pilot = Pilot::player;    // idle: nobody flies; autopilot: the game flies itself
  bool invincible = false;        // the ship ignores every hit
};

// What the menu does when the player starts `zone` (1..7): its choices read from the store, the
// zone chosen, then the start of play written (a run with no power-ups and no score).
void begin_play_at_zone(engine::KeyStore& store, int zone);

}  // namespace game
