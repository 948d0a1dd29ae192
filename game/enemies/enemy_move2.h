#pragma once
// A straight flyer to the left that weaves up and down (or only drifts up, or only down) and starts
// firing a few whole seconds after it appears.

#include "game/enemies/enemy_behaviour.h"

namespace game {

class EnemyMove2 : public EnemyBehaviour {
 public:
  bool move_updn = true;  // the weave: first down, reversing every 0.7 s
  bool move_uponly = false;
  bool move_dnonly = false;
  EnemyPart craft;  // not moved; kept so templates can name their model's body
  bool start_shoot = false;

  static void describe(engine::Describe<EnemyMove2>& d);
  void start() override;
  void update() override;

  void MoveUpDn();
  void Start_to_Shoot();

 private:
  int Lifetime = 13;
  float Speed = 7.0f;
  float up = 0.0f;  // vertical speed in units of Speed
  bool updn = false;
};

}  // namespace game
