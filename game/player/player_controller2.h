#pragma once
// A second, reduced ship controller the game carries beside the first: its own seven-slot bar and
// weapon flags, movement from stored joystick axes, and no firing, play-area limits, banking or hits.
// Nothing else in the game reads it. It supplies neither its axes nor its controller itself: without
// them the ship stands still and the bar draws on nothing.

#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"
#include "engine/core/template.h"
#include "game/state/run_state.h"

namespace game {

class GameUI;
class WeaponController1;

class PlayerController2 : public engine::Behaviour {
 public:
  // The class-level state shared with other scenes and subsystems; it lives in the run state.
  static constexpr bool& isdouble = run_state.ship2.isdouble;
  static constexpr bool& islaser = run_state.ship2.islaser;
  static constexpr bool& ismissile = run_state.ship2.ismissile;
  static constexpr int& double_type = run_state.ship2.double_type;
  static constexpr int& laser_type = run_state.ship2.laser_type;
  static constexpr int& missile_type = run_state.ship2.missile_type;

  engine::PartRef craft;  // not driven
  float speed_forware = 7.0f;
  float speed_rotation = 20.0f;           // not used
  engine::Ref<WeaponController1> weapon;  // never assigned
  engine::Ref<GameUI> gameui;             // not assigned by the behaviour
  float dy = 0.0f, dx = 0.0f;
  bool but_onfire = false;
  int bounce_cnt = 0;  // 0..7
  int magicb_cnt = 0;  // 0..3
  int speed_cnt = 0;   // 0..6
  float joyPostionX = 0.0f, joyPostionY = 0.0f;

  static void describe(engine::Describe<PlayerController2>& d);
  void start() override;
  void update() override;
  void on_collision_begin(const engine::Contact&) override {}

  void But_Fire_Dn() { but_onfire = true; }
  void But_Fire_Up() { but_onfire = false; }
  void But_Bounces();
  void Bounce_Add1();
};

}  // namespace game
