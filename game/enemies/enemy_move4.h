#pragma once
// A climber: it rises (or, upside down, sinks) at 4 while drifting left and spinning its craft,
// levels off at its height and then runs flat out toward the side the ship is on. It fires from a
// random moment 1..5 s after it appears.

#include "game/enemies/enemy_behaviour.h"

namespace game {

class EnemyMove4 : public EnemyBehaviour {
 public:
  bool start_shoot = false;
  int y_stop = 3;    // where an upright one levels off
  int ny_stop = -2;  // where an upside-down one does
  EnemyPart craft;
  bool is_upsidedown = false;

  static void describe(engine::Describe<EnemyMove4>& d);
  void start() override;
  void update() override;

  void Start_Fire();

 private:
  int Lifetime = 16;
  float Speed = 7.0f;
  float speed_rotation = 160.0f;
  bool is_go_up = true;  // still climbing (or sinking)
  float up = 4.0f;
  int dirx = -1;
};

}  // namespace game
