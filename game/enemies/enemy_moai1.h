#pragma once
// The stone head: it opens its mouth and fires in bursts (the mouth part hides while it shoots),
// some heads roll along a fixed path, and the boss head slides in from the right and cycles over
// three launchers.

#include "game/enemies/enemy_behaviour.h"

namespace game {

class EnemyMoai1 : public EnemyBehaviour {
 public:
  EnemyPart Mouth;
  EnemyPart Boady;
  bool is_rorate = false;       // rolls along the path of Move_S1..Move_S5
  bool is_attack_free = false;  // fires wherever the ship is (the boss: over all three launchers)
  bool is_attack_up = true;     // otherwise fires only at a ship level with or above it (clear: below)
  bool is_boss = false;         // slides in to x 13; expects launchers 0..2

  static void describe(engine::Describe<EnemyMoai1>& d);
  void start() override;
  void update() override;

  void Start_Shot();
  void Stop_Shot();
  void Move_S1();
  void Move_S2();
  void Move_S3();
  void Move_S4();
  void Move_S5();
  void Stop_Rorate();

 private:
  void shoot();
  void roll();

  bool start_shot = false;
  bool stop_rorate = false;
  int move_style = 0;
  int weapon_int = 0;
};

}  // namespace game
