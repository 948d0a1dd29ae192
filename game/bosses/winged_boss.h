#pragma once
// The winged bosses. All three flap their wings on a timer ("Change_Wing"); bosses 3 and 5 fly a
// timed step machine and fire a two-weapon cycle, boss 3 opening one of its two mouths before each
// burst; boss 6 flies to points instead (boss6_move.h).

#include "game/bosses/boss_move.h"

namespace game {

class WingedBoss : public BossMove {
 public:
  bool is_start_shoot = false;  // firing on
  bool is_up = true;            // wing direction
  float wing_time = 1.0f;       // half a flap, seconds
  int weapon_type = 0;          // slot fired

  void Change_Wing();

 protected:
  using BossMove::BossMove;
  template <class T>
  static void describe_wings(engine::Describe<T>& d) {
    d.method("Change_Wing", &WingedBoss::Change_Wing);
  }
  // The wing turn rate for this half of the flap.
  float flap(float degrees_per_second) const { return is_up ? degrees_per_second : -degrees_per_second; }
};

// Bosses 3 and 5: slot 0 from step 2 on, then the cycle 0.8 s pause, 2 s of slot 1, 0.8 s pause,
// 3..7 s of slot 0, and so on.
class CycleBoss : public WingedBoss {
 public:
  void Pre_LaunchWeapon0();
  void Pre_LaunchWeapon1();
  void LaunchWeapon0();
  void LaunchWeapon1();

 protected:
  using WingedBoss::WingedBoss;
  template <class T>
  static void describe_cycle(engine::Describe<T>& d) {
    describe_wings(d);
    describe_steps(d, 2, 18);
    d.method("Pre_LaunchWeapon0", &CycleBoss::Pre_LaunchWeapon0)
        .method("Pre_LaunchWeapon1", &CycleBoss::Pre_LaunchWeapon1)
        .method("LaunchWeapon0", &CycleBoss::LaunchWeapon0)
        .method("LaunchWeapon1", &CycleBoss::LaunchWeapon1);
  }
  bool entered_step(int step) override;
  // The pause before a burst of `slot`: boss 3 opens the matching mouth.
  virtual void before_burst(int slot) { (void)slot; }
};

class Boss3Move : public CycleBoss {
 public:
  BossPart Wing1, Wing2, Mouth0, Mouth1;

  Boss3Move();
  static void describe(engine::Describe<Boss3Move>& d);
  void start() override;
  void update() override;

 protected:
  void before_burst(int slot) override;
};

class Boss5Move : public CycleBoss {
 public:
  BossPart Wing1, Wing2, Wing3, Wing4;
  bool is_w2up = true;  // direction of the second wing pair
  float wing2_time = 6.0f;

  Boss5Move();
  static void describe(engine::Describe<Boss5Move>& d);
  void start() override;
  void update() override;

  void Change_Wing2();
};

}  // namespace game
