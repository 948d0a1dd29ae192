#pragma once
// The bubble. A small one drifts left; a big one rises as it drifts, rocks every two seconds, swells
// to a size of its own and bursts into the enemy it carries, unless its time runs out first.

#include "game/enemies/enemy_behaviour.h"

namespace game {

class EnemyMoveBubble : public EnemyBehaviour {
 public:
  bool big_bubble = false;
  engine::TemplateRef SubE1_Obj;  // what a burst releases
  int y_stop = 3;                 // kept for templates that set it; the bubble does not read it
  int ny_stop = -2;
  EnemyPart craft;  // the shell that rocks and swells

  static void describe(engine::Describe<EnemyMoveBubble>& d);
  void start() override;
  void update() override;

  void ChangeTurn();
  void Change_Egg_Scale();
  void Destroy_Self();

 private:
  const int Lifetime = 20;
  float limit_scale = 2.0f;
  bool trun_left = false;
};

}  // namespace game
