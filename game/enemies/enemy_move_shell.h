#pragma once
// The shell: when the ship comes within 17 units its lid swings open, step by step, and once open it
// lets out the enemy inside; the empty shell goes 22 seconds later.

#include "game/enemies/enemy_behaviour.h"

namespace game {

class EnemyMoveShell : public EnemyBehaviour {
 public:
  EnemyPart Shell2;               // the lid, hinged about its own x axis
  engine::TemplateRef SubE1_Obj;  // the enemy inside

  static void describe(engine::Describe<EnemyMoveShell>& d);
  void start() override;
  void update() override;

  void Open_Shell();
  void Destroy_Self();

 private:
  bool start_burn = false;
  bool start_change = false;
  bool already_fight = false;
};

}  // namespace game
