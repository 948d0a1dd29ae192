#pragma once
// What one run of the program carries from scene to scene: the menu's choices, the ship's power-up
// and weapon state, the in-game controller's two flags and the score. It lives for the whole run and
// no scene load resets it; the store hands parts of it across restarts and reloads.
//
// Every field keeps the name of the class that owns it in the game's design (`MenuStart::which_zone`,
// `PlayerController1::bounce_cnt`, ...), and each of those classes still names its fields: they are
// references into this one object, so the state has a single home and a single reset.
//
// All access happens on the engine's main thread, inside behaviour callbacks; nothing is locked.

namespace game {

struct RunState {
  // The main menu's choices, carried into play.
  struct MenuStartState {
    int is_music_on = 1;  // 1: the zones play music
    int which_zone = 1;   // the zone the next game-scene load plays, 1..7
    int play_zone = 1;    // highest zone that may be started, 1..8 (8: all open)
  };
  // The player ship's power-up and weapon state.
  struct PlayerController1State {
    int bounce_cnt = 0;     // power-up bar position: 0 none, 1..6 the slot lit
    int magicb_cnt = 0;     // options held, 0..4
    int speed_cnt = 0;      // speed-ups taken
    int is_auto_shoot = 0;  // 1: fire without the button
    bool isdouble = false;
    bool islaser = false;
    bool ismissile = false;
    int double_type = 1;   // 1..4, chosen in the menu
    int laser_type = 1;    // 1..4, chosen in the menu
    int missile_type = 1;  // set to 3 when the ship initialises
  };
  // The alternate ship controller's own weapon flags; nothing else reads them.
  struct PlayerController2State {
    bool isdouble = false;
    bool islaser = false;
    bool ismissile = false;
    int double_type = 1;
    int laser_type = 1;
    int missile_type = 1;
  };
  // The in-game controller's flags.
  struct GameUIState {
    bool scense_stop = false;  // the scrolling ground stands still
    bool no_exit = false;      // pause requests are ignored (just after a death)
  };
  // The score keeper's scores.
  struct GameManagerState {
    int Game_HiScore = 0;
    int Score = 0;
  };

  MenuStartState menu;
  PlayerController1State ship;
  PlayerController2State ship2;
  GameUIState ui;
  GameManagerState score;

  // Back to the values the program starts with.
  void reset() { *this = RunState{}; }
};

// The run's state: one object for the whole program.
inline RunState run_state;

}  // namespace game
