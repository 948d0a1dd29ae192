#pragma once
// Zone 6's boss: it crosses to the left edge, chases the ship for 16 s, rolls upside down and then
// flies a triangle for ever, firing slot 0 with slots 1 and 2 on top.
//
// Its weapon cycle: each "LaunchWeapon0" sends out two branches, a slot-1 burst (after a 0.8 s
// pause) and a slot-2 burst, each 3..7 s later and each 2 s long. Both branches end through
// "Pre_LaunchWeapon0"; only the second of the two to end goes on to the next "LaunchWeapon0", so the
// boss never has more than one cycle running however the branches fall. A branch that ends while
// the other one's burst is firing leaves that burst alone.

#include "game/bosses/winged_boss.h"

namespace game {

class Boss6Move : public WingedBoss {
 public:
  std::string TargetTag = "Player";
  BossPart Wing1, Wing2;
  engine::vec3 target{0.0f};
  float move_speed = 3.0f;
  engine::ObjectHandle Playertarget;  // the ship, once found

  Boss6Move();
  static void describe(engine::Describe<Boss6Move>& d);
  void start() override;
  void update() override;

  void Change_Step_to_3();
  void Pre_LaunchWeapon0();
  void Pre_LaunchWeapon1();
  void LaunchWeapon0();
  void LaunchWeapon1();
  void LaunchWeapon2();

 private:
  void next_corner(int step, engine::vec2 corner);
  engine::Tag target_tag_;
  int branches_out_ = 0;  // branches of this cycle not yet ended
  bool burst_begun_[3] = {false, false, false};
};

}  // namespace game
